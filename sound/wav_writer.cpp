/*
 * Writes a RIFF WAVE file in one pass. open writes a 44-byte header whose two size fields are
 * still zero, write appends raw PCM and counts its bytes, and close seeks back to fill in those
 * sizes. A failed write, seek or close sets failed_, and close reports it. open returns true as
 * soon as the file exists, even when writing the header failed.
 */
#include "sound/wav_writer.h"

namespace lumora {

namespace {

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

bool WavWriter::open(const std::string& path, int32_t rate, int channels, int bits) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, uint16_t(channels));
  put32(h + 24, uint32_t(rate));
  // Byte rate. For example, 44100 Hz stereo 16-bit gives 44100 * 2 * 16 / 8 = 176400, and the
  // block align below is 2 * 16 / 8 = 4.
  put32(h + 28, uint32_t(rate * channels * bits / 8));
  put16(h + 32, uint16_t(channels * bits / 8));
  put16(h + 34, uint16_t(bits));
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  dataBytes_ = 0;
  failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
  return true;
}

void WavWriter::write(const uint8_t* data, size_t bytes) {
  if (!file_ || !bytes) return;
  if (std::fwrite(data, 1, bytes, file_) != bytes) failed_ = true;
  dataBytes_ += uint32_t(bytes);
}

bool WavWriter::close() {
  if (!file_) return !failed_;
  uint8_t size[4];
  // The RIFF size counts everything after its own 8-byte id and size field: the 36 remaining
  // header bytes plus the data.
  put32(size, 36 + dataBytes_);
  if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file_) != 4) failed_ = true;
  put32(size, dataBytes_);
  if (std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file_) != 4) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace lumora
