// Arbitrary text through the URL-encoded variable decoder: the first byte
// picks the version (5, 6 or 7), System.useCodepage and whether code-page
// handling is forced off; the pairs are decoded and set on an object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/lib/url_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  VariableDecodeRules rules;
  rules.version = 5 + mode % 3;
  rules.useCodepage = mode & 0x10;
  rules.forceCodepageOff = mode & 0x20;
  VariableLimits limits;
  limits.maxPairs = 4096;
  decodeUrlVariables(text, rules, limits);
  ScriptRuntime rt;
  registerLibraryClasses(rt);
  makeGlobalObject(rt);
  rt.setCode(CodeVersion::of(rules.version, true));
  ScriptValue target = ScriptValue::object(rt.heap().create(rt.global()));
  decodeVariablesInto(rt, target.asObject(), text, rules, limits);
  return 0;
}
