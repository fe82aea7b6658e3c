/*
 * Decodes bytes received from outside into a script string. A UTF-16 or UTF-8 byte-order mark is
 * stripped and the rest converted to units, and such text reaches movies below version 6 as
 * code-page text. Text without a mark is kept as bytes, or converted from the system code page
 * only for version 6 and later movies with useCodepage set.
 */
#include "script/lib/external_text.h"

#include "base/code_page.h"
#include "base/utf8.h"
#include "script/vm/conversions.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

std::u16string utf16Units(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  // Only whole pairs are read, so an odd last byte is dropped, and a zero unit ends the text
  // early.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    char16_t u = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    if (u == 0) break;
    units.push_back(u);
  }
  return units;
}

// Unicode text for a movie that keeps code-page strings goes through the
// system code page, so its strings stay of one kind.
ScriptStringRef forMovie(std::u16string units, int version) {
  if (version >= 6) return ScriptString::fromUnits(std::move(units), false);
  return ScriptString::make(utf8ToCodePage(encodeUtf8Units(units)), version);
}

}  // namespace

ScriptStringRef decodeExternalText(std::string_view bytes, int receivingVersion, bool useCodepage) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF)
    return forMovie(utf16Units(bytes.substr(2), true), receivingVersion);
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE)
    return forMovie(utf16Units(bytes.substr(2), false), receivingVersion);
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return forMovie(decodeUtf8Units(bytes.substr(3)), receivingVersion);
  // Without a mark, the bytes stay as they are for version 6 movies not using the code page and
  // for older movies alike; only version 6 and later with useCodepage converts them.
  if (receivingVersion >= 6 && !useCodepage) return ScriptString::make(bytes, receivingVersion);
  if (receivingVersion >= 6) return ScriptString::make(codePageToUtf8(bytes), receivingVersion);
  return ScriptString::make(bytes, receivingVersion);
}

bool systemUsesCodepage(ScriptRuntime& rt) {
  static AtomRef systemName = Atom::intern("System");
  static AtomRef useCodepageName = Atom::intern("useCodepage");
  ScriptObject* global = rt.global();
  // A missing _global, or no System object in it, gives false.
  if (!global) return false;
  ScriptObject* system = global->get(rt, systemName.get()).objectOrClipObject();
  return system && toBoolean(rt, system->get(rt, useCodepageName.get()));
}

}  // namespace lumora
