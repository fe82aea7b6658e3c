#pragma once
// Tag bodies back to .qasm statements: the decoding half of the
// disassembler. Each decoder reads the body with the stream cursor and
// returns the statement text, or nothing when the body does not decode (the
// disassembler then prints the tag raw).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "format/stream_cursor.h"
#include "format/geometry_writer.h"

namespace lumora::kit {

std::string pad(int indent);
// "0.500000" -> "0.5", "2.000000" -> "2".
std::string trimDecimal(std::string text);
// `name` followed by the bytes in hex: on one line when short, else a block.
std::string rawBytesStatement(const std::string& name, const uint8_t* data, size_t size, int indent);
// A quoted string; quotes, backslashes and bytes outside printable ASCII escaped.
std::string quote(const char* text);
std::string fixedText(Fixed value);
std::string colorText(const Rgba& color);
// " translate=X,Y scale=A,D rotate=B,C" with the parts present (prefix "end" for morph ends).
std::string matrixText(const EncodedMatrix& m, const std::string& prefix = "");
// " mul=… add=…", or " cxform" for a transform with neither part when `bare`.
std::string cxformText(const ColorTransform& cx, bool withAlpha, bool bare);

// Reads the presence bits of the encoded matrix too.
EncodedMatrix readEncodedMatrix(StreamCursor& c);

class TagText {
 public:
  TagText(StreamCursor& cursor, int version, int indent) : c_(cursor), version_(version), indent_(indent) {}

  // The statement for a tag of `code` whose body the cursor holds.
  std::optional<std::string> decode(int code);

 private:
  std::optional<std::string> place();
  std::optional<std::string> place2();
  std::optional<std::string> clipActions(std::string& out);
  std::optional<std::string> actions(size_t length, int indent);
  std::optional<std::string> shape(int code);
  std::optional<std::string> morph();
  std::optional<std::string> button(int code);
  std::optional<std::string> buttonSound();
  std::optional<std::string> buttonCxform();
  std::optional<std::string> exportList(const std::string& head);

  // Shape parts (qasm_shape_text.cpp).
  bool styleArrays(std::string& out, bool alpha, int indent, size_t& fills, size_t& lines);
  bool morphStyleArrays(std::string& out, int indent);
  bool records(std::string& out, bool alpha, int indent, bool morph);
  std::string stops(bool alpha);

  size_t remaining() const { return static_cast<size_t>(c_.size - c_.position); }
  bool ok() const { return !c_.error; }

  StreamCursor& c_;
  int version_;
  int indent_;
};

}  // namespace lumora::kit
