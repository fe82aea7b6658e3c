#pragma once
// Writes the movie's bit fields and little-endian integers into a byte
// buffer. Bit fields are packed most significant bit first; any byte-level
// write first pads the partly filled byte with zero bits, which mirrors the
// reader dropping the unread bits of its current byte when byte reads resume.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/fixed.h"

namespace lumora {

// Smallest n such that UB[n] holds `value` (0 for 0).
int unsignedBitWidth(uint32_t value);

// Smallest n such that SB[n] holds `value` with its sign bit (0 for 0).
int signedBitWidth(int32_t value);

class BitWriter {
 public:
  void writeUnsigned(uint32_t value, int bits);
  void writeSigned(int32_t value, int bits);
  void writeFixed(Fixed value, int bits) { writeSigned(value, bits); }
  void writeFlag(bool flag) { writeUnsigned(flag ? 1 : 0, 1); }

  // Pads the current byte with zero bits; nothing happens on a boundary.
  void align();

  void u8(uint8_t value);
  void u16(uint16_t value);
  void u32(uint32_t value);
  void bytes(const uint8_t* data, size_t size);
  void bytes(const std::vector<uint8_t>& data) { bytes(data.data(), data.size()); }
  // The bytes of `text` followed by a terminating NUL.
  void string(std::string_view text);

  // Byte count written so far, counting a partly filled byte as whole.
  size_t size() const { return bytes_.size() + (bitCount_ ? 1 : 0); }

  // Aligns, then hands the buffer over; the writer is empty afterwards.
  std::vector<uint8_t> take();

 private:
  std::vector<uint8_t> bytes_;
  uint8_t bitBuffer_ = 0;
  int bitCount_ = 0;  // bits used in bitBuffer_, 0..7
};

}  // namespace lumora
