#pragma once
// The record behind a script TextFormat: character and paragraph properties
// that are each either defined or not. A record is applied to a field's
// formats property by property, and the format of a range is a record that
// keeps only the values every character (and paragraph) of the range
// agrees on.
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_field.h"

namespace lumora {

enum TextFormatBit : uint32_t {
  kFormatFont = 0x0001,
  kFormatSize = 0x0002,
  kFormatColor = 0x0004,
  kFormatBold = 0x0008,
  kFormatItalic = 0x0010,
  kFormatUnderline = 0x0020,
  kFormatUrl = 0x0040,
  kFormatTarget = 0x0080,
  kFormatAlign = 0x0100,
  kFormatLeftMargin = 0x0200,
  kFormatRightMargin = 0x0400,
  kFormatIndent = 0x0800,
  kFormatLeading = 0x1000,
  kFormatBlockIndent = 0x2000,
  kFormatTabStops = 0x4000,
  kFormatBullet = 0x8000,
  kFormatCharacterBits = 0x00FF,
  kFormatParagraphBits = 0xFF00,
  kFormatAll = 0xFFFF,
};

enum class TextDisplay : uint8_t { Block = 0, Inline = 1, None = 2 };

// Sizes are points and margins pixels, as scripts see them; twips appear
// only when a record meets a field's formats.
struct TextFormatRecord {
  uint32_t defined = 0;
  std::string font;  // UTF-8
  int32_t size = 0;
  uint32_t color = 0;  // 0xRRGGBB
  std::string url, target;
  bool bold = false, italic = false, underline = false;
  uint8_t align = kAlignLeft;
  int32_t leftMargin = 0, rightMargin = 0, indent = 0, leading = 0, blockIndent = 0;
  std::vector<int32_t> tabStops;
  bool bullet = false;
  TextDisplay display = TextDisplay::Block;

  bool has(uint32_t bit) const { return (defined & bit) != 0; }
};

constexpr int32_t kMinTextSize = 20;
constexpr int32_t kMaxTextSize = 2540;

// Only the defined properties change the format.
void applyTextFormat(const TextFormatRecord& record, CharFormat& format);
void applyTextFormat(const TextFormatRecord& record, ParagraphFormat& format);

// A record with every property but display defined (the format for new text).
TextFormatRecord textFormatOf(const CharFormat& character, const ParagraphFormat& paragraph);

// The format of a range: feed every character format and paragraph format
// met; a property that meets two different values becomes undefined for
// good.
class TextFormatMerge {
 public:
  void addCharacter(const CharFormat& format);
  void addParagraph(const ParagraphFormat& format);
  const TextFormatRecord& result() const { return record_; }

 private:
  template <typename T>
  void meet(uint32_t bit, T TextFormatRecord::*member, const T& value);
  TextFormatRecord record_;
  uint32_t conflict_ = 0;
};

}  // namespace lumora
