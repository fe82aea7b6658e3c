#pragma once
// The reference for MP3 output: the same bytes straight through libmpg123,
// every frame's samples kept (no gapless trimming), as signed 16-bit.
#include <mpg123.h>

#include <cstdint>
#include <vector>

namespace lumora::test {

inline std::vector<int16_t> referenceMp3Decode(const std::vector<uint8_t>& mp3, bool stereo) {
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(h);
  const long* rates;
  size_t count;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], stereo ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(h);
  mpg123_feed(h, mp3.data(), mp3.size());
  std::vector<int16_t> out;
  unsigned char buffer[8192];
  for (;;) {
    size_t done = 0;
    int status = mpg123_read(h, buffer, sizeof buffer, &done);
    const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
    out.insert(out.end(), s, s + done / 2);
    if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(h);
  return out;
}

}  // namespace lumora::test
