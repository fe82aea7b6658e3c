/*
 * Packs bit fields most significant bit first into a staging byte and pushes each completed byte
 * to the vector. Byte writes align first, so they always start on a byte boundary, and multi-byte
 * integers go low byte first.
 */
#include "format/bit_writer.h"

namespace lumora {

int unsignedBitWidth(uint32_t value) {
  int bits = 0;
  while (value) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

int signedBitWidth(int32_t value) {
  if (value == 0) return 0;
  // A negative value needs the bits of its complement plus the sign bit,
  // so -1 fits in one bit and -2 in two.
  uint32_t magnitude = value < 0 ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  return unsignedBitWidth(magnitude) + 1;
}

void BitWriter::writeUnsigned(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    // Only the low `bits` bits of value are written, high to low. writeSigned therefore writes the
    // two's complement cut to that width.
    bitBuffer_ = static_cast<uint8_t>(bitBuffer_ << 1 | ((value >> i) & 1));
    if (++bitCount_ == 8) {
      bytes_.push_back(bitBuffer_);
      bitBuffer_ = 0;
      bitCount_ = 0;
    }
  }
}

void BitWriter::writeSigned(int32_t value, int bits) {
  writeUnsigned(static_cast<uint32_t>(value), bits);
}

void BitWriter::align() {
  // The padding zeros fill the byte, so writeUnsigned pushes it and bitCount_ returns to 0.
  if (bitCount_) writeUnsigned(0, 8 - bitCount_);
}

void BitWriter::u8(uint8_t value) {
  align();
  bytes_.push_back(value);
}

void BitWriter::u16(uint16_t value) {
  u8(static_cast<uint8_t>(value));
  u8(static_cast<uint8_t>(value >> 8));
}

void BitWriter::u32(uint32_t value) {
  u16(static_cast<uint16_t>(value));
  u16(static_cast<uint16_t>(value >> 16));
}

void BitWriter::bytes(const uint8_t* data, size_t size) {
  align();
  bytes_.insert(bytes_.end(), data, data + size);
}

void BitWriter::string(std::string_view text) {
  bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The terminator can be pushed directly because bytes() has already aligned.
  bytes_.push_back(0);
}

std::vector<uint8_t> BitWriter::take() {
  align();
  std::vector<uint8_t> out;
  // The swap leaves bytes_ empty, and the align has already zeroed the staging byte.
  out.swap(bytes_);
  return out;
}

}  // namespace lumora
