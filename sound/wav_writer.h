#pragma once
// A RIFF WAVE file of 16- or 8-bit PCM written as it comes; the sizes in
// its header are filled in when it is closed.
#include <cstdint>
#include <cstdio>
#include <string>

namespace lumora {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False when the file cannot be created.
  bool open(const std::string& path, int32_t rate, int channels, int bitsPerSample);
  void write(const uint8_t* data, size_t bytes);
  // Writes the sizes; false when any write failed.
  bool close();
  bool isOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace lumora
