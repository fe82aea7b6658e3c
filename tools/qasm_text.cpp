/*
 * Turns binary tag bodies into .qasm statement text. TagText::decode reads fields from the cursor
 * c_ by tag code and hands compound tags to helpers. Each helper builds one statement indented by
 * indent_, with nested bodies two spaces deeper, and passes action bytes to disassembleActions. A
 * helper returns nullopt when a string read fails, when ok() reports a bad read, or when a length
 * or flag does not fit, and decode returns nullopt for codes it does not list. The free functions
 * write colors, fixed values, quoted strings and options in the forms the qasm_source parsers
 * read.
 */
#include "tools/qasm_text.h"

#include <algorithm>
#include <cstdio>

#include "format/tag_codes.h"
#include "tools/action_assembler.h"

namespace lumora::kit {

namespace {

// Dumps longer than this become a block holding this many bytes per line.
constexpr size_t kRawLineBytes = 32;

// Index i names bit i of the event mask: "keyPress" is index 17, bit 0x20000, which clipActions
// tests for a key code.
const char* const kClipEventNames[] = {
    "load",    "enterFrame", "unload",         "mouseMove", "mouseDown", "mouseUp",  "keyDown",
    "keyUp",   "data",       "initialize",     "press",     "release",   "releaseOutside",
    "rollOver", "rollOut",   "dragOver",       "dragOut",   "keyPress",  "construct"};

// Index i names bit i of the low nine condition bits in button2 action records.
const char* const kTransitionNames[] = {"idleToOverUp",      "overUpToIdle",      "overUpToOverDown",
                                        "overDownToOverUp",  "overDownToOutDown", "outDownToOverDown",
                                        "outDownToIdle",     "idleToOverDown",    "overDownToIdle"};

// Index i names bit i of a button record's state byte.
const char* const kStateNames[] = {"up", "over", "down", "hit"};

template <size_t N>
std::string bitNames(uint32_t bits, const char* const (&names)[N]) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    if (bits & (1u << i)) {
      out += std::string(" ") + names[i];
      bits &= ~(1u << i);
    }
  }
  if (bits) {
    char hex[16];
    std::snprintf(hex, sizeof hex, " 0x%X", bits);
    out += hex;
  }
  return out;
}

std::string hexBytes(const uint8_t* data, size_t size) {
  // Gives uppercase pairs separated by single spaces with no leading space: {10, 255} gives "0A
  // FF".
  std::string out;
  char hex[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", data[i]);
    out += hex;
  }
  return out;
}

}  // namespace

std::string pad(int indent) { return std::string(static_cast<size_t>(indent), ' '); }

std::string trimDecimal(std::string text) {
  // Zeros are trimmed only when a point is present, so "100" is kept. "2.500000" becomes "2.5",
  // "3.000000" becomes "3", and "-0.000000" becomes "0".
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

std::string rawBytesStatement(const std::string& name, const uint8_t* data, size_t size, int indent) {
  // Up to 32 bytes stay on one line, and an empty dump is the bare name. Longer data becomes a
  // block of 32-byte lines, with the last line holding the rest.
  if (size <= kRawLineBytes) return pad(indent) + name + (size ? " " + hexBytes(data, size) : "") + "\n";
  std::string out = pad(indent) + name + " {\n";
  for (size_t i = 0; i < size; i += kRawLineBytes)
    out += pad(indent + 2) + hexBytes(data + i, std::min(kRawLineBytes, size - i)) + "\n";
  return out + pad(indent) + "}\n";
}

std::string quote(const char* text) {
  // Escapes quote and backslash, and writes each byte below 0x20 or from 0x7F up as \xHH, which
  // unquote turns back into the same byte.
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += static_cast<char>(*p);
    } else if (*p < 0x20 || *p >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", *p);
      out += hex;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out + "\"";
}

std::string fixedText(Fixed value) {
  // Prints six decimals of value/65536, then trims them: 98304 gives "1.5".
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value / 65536.0);
  return trimDecimal(text);
}

std::string colorText(const Rgba& color) {
  char text[16];
  // Alpha is written only when it is not 255, the value parseColor assumes for six digits.
  if (color.alpha == 255)
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  else
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.red, color.green, color.blue, color.alpha);
  return text;
}

std::string matrixText(const EncodedMatrix& m, const std::string& prefix) {
  // Translation is written when either offset is nonzero, and scale and rotate only when their
  // flags are set, so an identity matrix gives "".
  std::string out;
  if (m.m.tx || m.m.ty) out += " " + prefix + "translate=" + std::to_string(m.m.tx) + "," + std::to_string(m.m.ty);
  if (m.hasScale) out += " " + prefix + "scale=" + fixedText(m.m.a) + "," + fixedText(m.m.d);
  if (m.hasRotate) out += " " + prefix + "rotate=" + fixedText(m.m.b) + "," + fixedText(m.m.c);
  return out;
}

std::string cxformText(const ColorTransform& cx, bool withAlpha, bool bare) {
  // withAlpha chooses four terms or three. With bare, an empty transform still prints " cxform" so
  // that its presence is kept.
  auto terms = [&](int r, int g, int b, int a) {
    std::string t = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    return withAlpha ? t + "," + std::to_string(a) : t;
  };
  std::string out;
  if (cx.flags & ColorTransform::kHasMultiply)
    out += " mul=" + terms(cx.redMul, cx.greenMul, cx.blueMul, cx.alphaMul);
  if (cx.flags & ColorTransform::kHasAdd) out += " add=" + terms(cx.redAdd, cx.greenAdd, cx.blueAdd, cx.alphaAdd);
  if (out.empty() && bare) out = " cxform";
  return out;
}

EncodedMatrix readEncodedMatrix(StreamCursor& c) {
  // An optional scale pair and an optional rotate pair each carry their own 5-bit width, and the
  // translate pair follows with its own width. Aligning before and after keeps the fields around
  // it on byte boundaries.
  EncodedMatrix m;
  c.align();
  m.hasScale = c.readUBits(1);
  if (m.hasScale) {
    int bits = static_cast<int>(c.readUBits(5));
    m.m.a = c.readFixedBits(bits);
    m.m.d = c.readFixedBits(bits);
  }
  m.hasRotate = c.readUBits(1);
  if (m.hasRotate) {
    int bits = static_cast<int>(c.readUBits(5));
    m.m.b = c.readFixedBits(bits);
    m.m.c = c.readFixedBits(bits);
  }
  int bits = static_cast<int>(c.readUBits(5));
  m.m.tx = c.readSBits(bits);
  m.m.ty = c.readSBits(bits);
  c.align();
  return m;
}

std::optional<std::string> TagText::decode(int code) {
  std::string head = pad(indent_);
  switch (code) {
    case T_BACKGROUND: {
      Rgba color = c_.readColor(false);
      // ok() is checked after the read, so a short body yields nullopt instead of a default color.
      return ok() ? std::optional<std::string>(head + "background " + colorText(color) + "\n") : std::nullopt;
    }
    case T_FRAME_LABEL: {
      const char* label = c_.readString();
      return label ? std::optional<std::string>(head + "frame_label " + quote(label) + "\n") : std::nullopt;
    }
    case T_PLACE: return place();
    case T_PLACE2: return place2();
    case T_REMOVE: {
      uint16_t id = c_.readU16();
      uint16_t depth = c_.readU16();
      return head + "remove " + std::to_string(id) + " " + std::to_string(depth) + "\n";
    }
    case T_REMOVE2: return head + "remove2 " + std::to_string(c_.readU16()) + "\n";
    case T_FREE_CHARACTER: return head + "free_character " + std::to_string(c_.readU16()) + "\n";
    case T_SCRIPT_LIMITS: {
      uint16_t depth = c_.readU16();
      return head + "script_limits " + std::to_string(depth) + " " + std::to_string(c_.readU16()) + "\n";
    }
    case T_TAB_INDEX: {
      uint16_t depth = c_.readU16();
      return head + "tab_index " + std::to_string(depth) + " " + std::to_string(c_.readU16()) + "\n";
    }
    case T_DO_ACTION: {
      // The actions span everything left in the tag and must decode to exactly that length.
      std::optional<std::string> body = actions(remaining(), indent_ + 2);
      if (!body) return std::nullopt;
      return head + "do_action {\n" + *body + head + "}\n";
    }
    case T_INIT_ACTION: {
      uint16_t id = c_.readU16();
      std::optional<std::string> body = actions(remaining(), indent_ + 2);
      if (!body) return std::nullopt;
      return head + "init_action " + std::to_string(id) + " {\n" + *body + head + "}\n";
    }
    case T_EXPORT: return exportList(head + "export");
    case T_IMPORT: {
      const char* url = c_.readString();
      if (!url) return std::nullopt;
      return exportList(head + "import " + quote(url));
    }
    case T_SHAPE:
    case T_SHAPE2:
    case T_SHAPE3: return shape(code);
    case T_MORPH: return morph();
    case T_BUTTON:
    case T_BUTTON2: return button(code);
    case T_BUTTON_SOUND: return buttonSound();
    case T_BUTTON_CXFORM: return buttonCxform();
    default: return std::nullopt;
  }
}

std::optional<std::string> TagText::exportList(const std::string& head) {
  // count pairs of id and name follow; the first unreadable name aborts the whole statement. The
  // list is used bare for export and after the URL for import.
  uint16_t count = c_.readU16();
  std::string out = head;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = c_.readU16();
    const char* name = c_.readString();
    if (!name) return std::nullopt;
    out += " " + std::to_string(id) + " " + quote(name);
  }
  return ok() ? std::optional<std::string>(out + "\n") : std::nullopt;
}

std::optional<std::string> TagText::actions(size_t length, int indent) {
  // Disassembles exactly length bytes at the current position, then skips them. If the
  // disassembler consumes a different amount, the result is nullopt and the cursor stays put.
  if (length > remaining()) return std::nullopt;
  size_t consumed = 0;
  std::string text = disassembleActions(c_.data + c_.position, length, version_, indent, consumed);
  if (consumed != length) return std::nullopt;
  c_.skip(static_cast<int32_t>(length));
  return text;
}

std::optional<std::string> TagText::place() {
  // Fields come in the order id, depth, matrix. Any bytes left after the matrix form a transform
  // without alpha, written even when empty.
  uint16_t id = c_.readU16();
  uint16_t depth = c_.readU16();
  EncodedMatrix m = readEncodedMatrix(c_);
  std::string out = pad(indent_) + "place " + std::to_string(id) + " " + std::to_string(depth) + matrixText(m);
  if (remaining() > 0) out += cxformText(c_.readColorTransform(false), false, true);
  return ok() ? std::optional<std::string>(out + "\n") : std::nullopt;
}

std::optional<std::string> TagText::place2() {
  // The depth comes first, then fields in flag-bit order: 0x02 id, 0x04 matrix, 0x08 transform
  // with alpha, 0x10 ratio, 0x20 name, 0x40 clip depth, 0x80 clip actions; 0x01 only adds "move".
  uint8_t flags = c_.readU8();
  std::string out = pad(indent_) + "place2 " + std::to_string(c_.readU16());
  if (flags & 0x01) out += " move";
  if (flags & 0x02) out += " id=" + std::to_string(c_.readU16());
  if (flags & 0x04) {
    std::string m = matrixText(readEncodedMatrix(c_));
    // An identity matrix is still written as " matrix" so the flag survives.
    out += m.empty() ? " matrix" : m;
  }
  if (flags & 0x08) out += cxformText(c_.readColorTransform(true), true, true);
  if (flags & 0x10) out += " ratio=" + std::to_string(c_.readU16());
  if (flags & 0x20) {
    const char* name = c_.readString();
    if (!name) return std::nullopt;
    out += " name=" + quote(name);
  }
  if (flags & 0x40) out += " clipdepth=" + std::to_string(c_.readU16());
  if (!(flags & 0x80)) return ok() ? std::optional<std::string>(out + "\n") : std::nullopt;
  return clipActions(out);
}

std::optional<std::string> TagText::clipActions(std::string& out) {
  // Event masks take 32 bits from version 6 on and 16 bits before it. Each record is a mask, a
  // 32-bit length and the actions, and a zero mask ends the list.
  bool wide = version_ >= 6;
  auto eventFlags = [&]() -> uint32_t { return wide ? c_.readU32() : c_.readU16(); };
  c_.readU16();  // reserved
  eventFlags();  // union of all events, recomputed by the assembler
  out += " {\n";
  while (ok()) {
    uint32_t events = eventFlags();
    if (!events) break;
    uint32_t length = c_.readU32();
    out += pad(indent_ + 2) + "on" + bitNames(events, kClipEventNames);
    // keyPress carries a one-byte key code that is counted in length, so one byte comes off before
    // the actions; a zero length cannot hold it.
    if (events & 0x20000) {
      out += " key=" + std::to_string(c_.readU8());
      if (length == 0) return std::nullopt;
      --length;
    }
    std::optional<std::string> body = actions(length, indent_ + 4);
    if (!body) return std::nullopt;
    out += " {\n" + *body + pad(indent_ + 2) + "}\n";
  }
  return ok() ? std::optional<std::string>(out + pad(indent_) + "}\n") : std::nullopt;
}

std::optional<std::string> TagText::button(int code) {
  // button has records followed by one action block filling the rest. button2 adds a flags byte
  // and an offset, records with alpha transforms, and a chain of condition blocks.
  bool second = code == T_BUTTON2;
  std::string head = pad(indent_);
  std::string out = head + (second ? "button2 " : "button ") + std::to_string(c_.readU16());
  if (second) {
    uint8_t flags = c_.readU8();
    // A value of 1 prints as "menu"; any other nonzero value is kept as a number.
    if (flags == 1) out += " menu";
    else if (flags) out += " flags=" + std::to_string(flags);
    c_.readU16();  // offset to the conditions, recomputed by the assembler
  }
  out += " {\n";
  while (ok()) {
    uint8_t states = c_.readU8();
    // A zero state byte ends the record list.
    if (!states) break;
    uint16_t id = c_.readU16();
    uint16_t layer = c_.readU16();
    EncodedMatrix m = readEncodedMatrix(c_);
    out += pad(indent_ + 2) + "record" + bitNames(states, kStateNames) + " id=" + std::to_string(id) +
           " layer=" + std::to_string(layer) + matrixText(m);
    if (second) out += cxformText(c_.readColorTransform(true), true, false);
    out += "\n";
  }
  if (!second) {
    std::optional<std::string> body = actions(remaining(), indent_ + 4);
    if (!body) return std::nullopt;
    out += pad(indent_ + 2) + "actions {\n" + *body + pad(indent_ + 2) + "}\n";
  } else {
    while (ok() && remaining() > 0) {
      uint16_t next = c_.readU16();
      uint16_t conditions = c_.readU16();
      // next counts the 4-byte header plus the actions, so next = 20 gives 16 bytes. A zero next
      // marks the last block, which takes the rest; a value under 4 returns nullopt before it is
      // used.
      size_t length = next ? next - 4u : remaining();
      if (next && next < 4) return std::nullopt;
      // The low nine bits are transitions and the upper seven a key code: 0x0801 gives
      // "idleToOverUp" and key=4.
      out += pad(indent_ + 2) + "on" + bitNames(conditions & 0x1FF, kTransitionNames);
      if (conditions >> 9) out += " key=" + std::to_string(conditions >> 9);
      std::optional<std::string> body = actions(length, indent_ + 4);
      if (!body) return std::nullopt;
      out += " {\n" + *body + pad(indent_ + 2) + "}\n";
      if (!next) break;
    }
  }
  return ok() ? std::optional<std::string>(out + head + "}\n") : std::nullopt;
}

std::optional<std::string> TagText::buttonSound() {
  // Four slots follow the button id, and a zero id is an empty slot with no flags byte. A present
  // sound prints the same words and options that soundInfoOptions reads.
  std::string out = pad(indent_) + "button_sound " + std::to_string(c_.readU16()) + " {\n";
  for (int slot = 0; slot < 4; ++slot) {
    uint16_t id = c_.readU16();
    out += pad(indent_ + 2) + "sound " + std::to_string(id);
    if (id) {
      uint8_t flags = c_.readU8();
      // Bits 0xC0 are not decoded, so a flags byte using them returns nullopt.
      if (flags & 0xC0) return std::nullopt;
      if (flags & 0x20) out += " stop";
      if (flags & 0x10) out += " nomultiple";
      if (flags & 0x01) out += " in=" + std::to_string(c_.readU32());
      if (flags & 0x02) out += " out=" + std::to_string(c_.readU32());
      if (flags & 0x04) out += " loops=" + std::to_string(c_.readU16());
      if (flags & 0x08) {
        // The point count is one byte, so at most 255 points print, each as mark:left:right.
        uint8_t count = c_.readU8();
        out += " envelope=";
        for (uint8_t i = 0; i < count; ++i) {
          uint32_t mark = c_.readU32();
          uint16_t left = c_.readU16();
          out += (i ? "," : "") + std::to_string(mark) + ":" + std::to_string(left) + ":" +
                 std::to_string(c_.readU16());
        }
      }
    }
    out += "\n";
  }
  return ok() ? std::optional<std::string>(out + pad(indent_) + "}\n") : std::nullopt;
}

std::optional<std::string> TagText::buttonCxform() {
  // After the id, transforms without alpha are read until the tag is used up, one line each; an
  // empty transform still prints as "cxform".
  std::string out = pad(indent_) + "button_cxform " + std::to_string(c_.readU16()) + " {\n";
  while (ok() && remaining() > 0)
    out += pad(indent_ + 2) + "cxform" + cxformText(c_.readColorTransform(false), false, false) + "\n";
  return ok() ? std::optional<std::string>(out + pad(indent_) + "}\n") : std::nullopt;
}

}  // namespace lumora::kit
