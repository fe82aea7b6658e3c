#include "script/ascii_case_natives.h"

#include <string>

#include "script/code_page.h"
#include "script/conversions.h"
#include "script/function_object.h"
#include "script/script_runtime.h"

namespace lumora {
namespace {

std::string asciiCased(std::string bytes, bool upper, bool doubleByteCharacters) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    char& c = bytes[i];
    if (doubleByteCharacters && isLeadByte(static_cast<uint8_t>(c)) && i + 1 < bytes.size()) {
      ++i;  // a lead byte and its trail
    } else if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) {
      c = static_cast<char>(c ^ 0x20);
    }
  }
  return bytes;
}

}  // namespace

void asciiCaseNatives(NativeCallRecord& call) {
  if (call.method != 0 && call.method != 1) return;
  ScriptRuntime& rt = call.rt;
  const int version = rt.version();
  // UTF-8 sequences have no bytes below 0x80, so only code-page text needs
  // the walk by characters.
  std::string bytes = asciiCased(toText(rt, call.thisValue), call.method == 0, version < 6);
  call.result = ScriptValue::string(ScriptString::make(bytes, version));
}

}  // namespace lumora
