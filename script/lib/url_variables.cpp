/*
 * Decodes URL-encoded name=value text into pairs or object variables, and encodes an object's
 * enumerable properties back into such text. decodeUrlVariables first settles whether the text is
 * code-page text, then splits it at & and =, unescapes each part and converts it for the running
 * version. decodeVariablesInto stores the decoded pairs as strings on a target object.
 * encodeVariables joins escaped name=value pairs with &, leaving out function values.
 */
#include "script/lib/url_variables.h"

#include "base/ascii_text.h"
#include "base/code_page.h"
#include "script/vm/conversions.h"
#include "script/lib/global_functions.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"

namespace lumora {
namespace {

// "useCodepage", any one character, then "true".
bool textAsksForCodepage(std::string_view text) {
  constexpr std::string_view kKey = "useCodepage";
  // The + 5 leaves room for the one character and "true" after the key; the key may sit anywhere
  // in the text and in any case.
  for (size_t i = 0; i + kKey.size() + 5 <= text.size(); ++i) {
    if (startsWithIgnoringCase(text.substr(i), kKey) && text.substr(i + kKey.size() + 1, 4) == "true") return true;
  }
  return false;
}

// Unescaped bytes as text of the running version.
std::string forVersion(std::string bytes, int version, bool codePage) {
  // Only version 6 and later convert code-page bytes to UTF-8; older versions keep the bytes as
  // they are.
  if (version >= 6 && codePage) return codePageToUtf8(bytes);
  return bytes;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> decodeUrlVariables(std::string_view text, VariableDecodeRules rules,
                                                                    const VariableLimits& limits) {
  // 1. Code-page handling.
  bool codePage = rules.useCodepage;
  // forceCodepageOff only stops the search in text without any %; text containing a % can still
  // switch code page on.
  const bool searchText = !(rules.forceCodepageOff && text.find('%') == std::string_view::npos);
  if (!codePage && searchText && textAsksForCodepage(text)) codePage = true;
  // UTF-8 sequences are kept only when the bytes will not later be converted from the code page.
  const bool keepUtf8 = rules.version >= 6 && !codePage;
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t i = 0;
  // 2. Name up to "=" or "&", value up to "&".
  while (i < text.size() && pairs.size() < limits.maxPairs) {
    // For "a=1&b", "a" ends at "=" and takes the value "1", while "b" has no "=" and gets an empty
    // value.
    size_t nameEnd = text.find_first_of("=&", i);
    if (nameEnd == std::string_view::npos) nameEnd = text.size();
    const std::string_view name = text.substr(i, nameEnd - i);
    std::string_view value;
    i = nameEnd;
    if (i < text.size() && text[i] == '=') {
      size_t valueEnd = text.find('&', i + 1);
      if (valueEnd == std::string_view::npos) valueEnd = text.size();
      value = text.substr(i + 1, valueEnd - i - 1);
      i = valueEnd;
    }
    if (i < text.size() && text[i] == '&') ++i;
    // 3. Empty names are skipped.
    std::string decodedName = unescapeBytes(name, keepUtf8);
    // i has already moved past the pair, so the loop still progresses; a skipped pair adds nothing
    // and so does not count toward maxPairs.
    if (decodedName.empty()) continue;
    pairs.emplace_back(forVersion(std::move(decodedName), rules.version, codePage),
                       forVersion(unescapeBytes(value, keepUtf8), rules.version, codePage));
  }
  return pairs;
}

void decodeVariablesInto(ScriptRuntime& rt, ScriptObject* target, std::string_view text, VariableDecodeRules rules,
                         const VariableLimits& limits) {
  if (!target) return;
  for (auto& [name, value] : decodeUrlVariables(text, rules, limits)) {
    AtomRef key = Atom::intern(name);
    target->put(rt, key.get(), ScriptValue::string(ScriptString::make(value, rules.version)));
  }
}

std::string encodeVariables(ScriptRuntime& rt, ScriptObject* object) {
  std::string out;
  if (!object) return out;
  for (const AtomRef& name : object->enumerate(rt)) {
    ScriptValue value = object->get(rt, name.get());
    // Only function objects are skipped; other objects are written as their text.
    if (value.isObject() && value.asObject()->isFunction()) continue;
    if (!out.empty()) out += '&';
    out += escapeBytes(name->name());
    out += '=';
    out += escapeBytes(toText(rt, value));
  }
  return out;
}

}  // namespace lumora
