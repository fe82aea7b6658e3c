/*
 * Measures how a UTF-16 string lays out under a text format by building a throwaway read-only
 * multiline text field, applying the format as both its new-text and paragraph format and to the
 * whole text, laying it out, and reading back width, height, ascent and descent. The field's
 * character is one measuring entry in the movie's dictionary, made on first use and reused after.
 */
#include "text/text_measure.h"

#include <algorithm>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "text/font_character.h"
#include "text/text_field.h"

namespace lumora {

namespace {

// The movie's font of that name, when it has glyphs to draw with.
const Character* embeddedFontNamed(Movie* movie, const std::string& name) {
  if (!movie) return nullptr;
  for (const MovieFontName& n : movie->fontNames) {
    FontView view(n.font);
    if (view.valid() && view.glyphCount() > 0 && view.name() == name) return n.font;
  }
  return nullptr;
}

}  // namespace

TextExtent measureText(Movie* movie, DeviceFontService* fonts, const TextFormatRecord& format,
                       const std::u16string& text, int32_t wrapPixels) {
  TextExtent out;
  // Empty text returns all zeros without touching the movie.
  if (text.empty()) return out;
  Character* c = nullptr;
  if (movie) {
    c = movie->dictionary.findOwn(kMeasuringTextId);
    if (!c && (c = movie->dictionary.create(movie, kMeasuringTextId))) {
      c->kind = CharacterKind::EditText;
      c->tagCode = 0;
      c->data = 0;
    }
  }
  Instance instance;
  instance.character = c;
  // Wrap width in twips at 20 per pixel and at least one pixel, so wrapPixels 0 gives 20 and 300
  // gives 6000.
  instance.bounds = Rect{0, std::max(1, wrapPixels) * 20, 0, 2000};
  TextField field(instance, fonts);
  if (c) field.define(*c);
  field.flags = kEditReadOnly | kEditMultiline;
  if (wrapPixels > 0) field.flags |= kEditWordWrap;
  // The format's font is looked up when it sets one; otherwise the field's default new-text font
  // is used.
  if (const Character* font = embeddedFontNamed(movie, format.has(kFormatFont) ? format.font : field.newFormat.font)) {
    field.flags |= kEditUseOutlines;
    field.fontCharacter = font;
  }
  applyTextFormat(format, field.newFormat);
  applyTextFormat(format, field.paragraph);
  field.setPlainText(text);
  field.applyFormat(format, 0, field.length());
  field.layout();
  out.width = field.textWidth();
  out.height = field.textHeight();
  out.ascent = field.ascentOf(field.newFormat);
  out.descent = field.descentOf(field.newFormat);
  return out;
}

}  // namespace lumora
