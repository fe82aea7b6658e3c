// Arbitrary bytes through the AMF0 reader and the shared-object file
// parser: the first byte picks strict mode and whether the bytes are read
// as a file or as values; whatever is read is written again and read back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "script/lib/amf0/amf0_reader.h"
#include "script/lib/amf0/amf0_writer.h"
#include "script/lib/amf0/shared_object_file.h"
#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  ScriptRuntime rt;
  registerLibraryClasses(rt);
  makeGlobalObject(rt);
  rt.setCode(CodeVersion::of(7, true));
  Amf0Settings settings;
  settings.strict = mode & 1;
  settings.maxObjects = 1 << 16;

  if (mode & 2) {
    ScriptValue object = ScriptValue::object(rt.heap().create(rt.global()));
    readSharedObjectFile(rt, bytes, object.asObject(), settings);
    const SharedObjectFile file = encodeSharedObjectFile(rt, "fuzz", object.asObject(), 0, settings);
    ScriptValue again = ScriptValue::object(rt.heap().create(rt.global()));
    readSharedObjectFile(rt, file.bytes, again.asObject(), settings);
    return 0;
  }
  Amf0Reader reader(rt, bytes, settings);
  Amf0Writer writer(rt, settings);
  for (int n = 0; n < 1024; ++n) {
    ScriptValue value;
    const bool ok = reader.readValue(value);
    writer.writeValue(value);
    if (!ok) break;
  }
  Amf0Reader back(rt, writer.bytes(), settings);
  for (ScriptValue value; back.readValue(value);) {
  }
  return 0;
}
