// Arbitrary text through the HTML reader and writer of an edit field and
// through the CSS parser of style sheets: the first byte picks the movie
// version (5, 6 or 7), multiline, condenseWhite and whether the styles
// parsed from the text apply while the same text is read as HTML. What the
// writer gives is read again and laid out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "text/css_parser.h"
#include "text/text_field.h"
#include "text/text_format.h"

namespace {

using namespace lumora;

class ParsedStyles final : public HtmlStyles {
 public:
  explicit ParsedStyles(const CssStyles& css) {
    for (const auto& [selector, declarations] : css) styles_[selector] = cssToTextFormat(declarations);
  }
  const TextFormatRecord* style(std::string_view selector) override {
    auto it = styles_.find(std::string(selector));
    return it == styles_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, TextFormatRecord> styles_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  CssStyles css;
  const bool cssOk = parseCss(text, css);
  cssFontFamily(text);
  uint32_t rgb = 0;
  cssColor(text, rgb);

  Movie movie;
  movie.version = 5 + mode % 3;
  Character* c = movie.dictionary.create(&movie, 1);
  if (!c) return 0;
  c->kind = CharacterKind::EditText;
  c->data = 0;
  Instance instance;
  instance.character = c;
  instance.bounds = Rect{0, 2000, 0, 2000};
  TextField field(instance, nullptr);
  field.limits.maxLength = 1 << 14;
  field.define(*c);
  field.flags = kEditHtml | kEditWordWrap | ((mode & 0x10) ? uint32_t(kEditMultiline) : 0u);
  field.condenseWhite = mode & 0x20;
  if ((mode & 0x40) && cssOk) field.styles = std::make_unique<ParsedStyles>(css);

  const std::u16string units = decodeUtf8Units(text);
  field.setText(units, true);
  field.layout();
  const std::u16string written = field.html();
  field.setText(written, true);
  field.layout();
  field.rangeFormat(0, field.length());
  return 0;
}
