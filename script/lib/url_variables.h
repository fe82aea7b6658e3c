#pragma once
// The URL-encoded variable format ("a=1&b=two+words"): decoding into
// name/value pairs with the code-page rules of each version, and encoding
// an object's variables for a request.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

class ScriptObject;
class ScriptRuntime;

struct VariableLimits {
  // Pairs past this many are ignored, so a hostile text cannot make an
  // object of millions of properties.
  size_t maxPairs = 65536;
};

struct VariableDecodeRules {
  int version = 7;
  bool useCodepage = false;      // System.useCodepage, or the caller's choice
  bool forceCodepageOff = false;  // the caller's "never search the text"
};

// The pairs as text of the running version: code-page bytes before
// version 6, UTF-8 after. Pairs with an empty name are skipped; a name
// without "=" gets the empty value.
std::vector<std::pair<std::string, std::string>> decodeUrlVariables(std::string_view text, VariableDecodeRules rules,
                                                                    const VariableLimits& limits = {});

// Sets every pair of `text` on `target` as a string.
void decodeVariablesInto(ScriptRuntime& rt, ScriptObject* target, std::string_view text, VariableDecodeRules rules,
                         const VariableLimits& limits = {});

// escape(name) "=" escape(value) for every enumerable variable of the
// object, joined by "&" (what getURL and loadVariables send).
std::string encodeVariables(ScriptRuntime& rt, ScriptObject* object);

}  // namespace lumora
