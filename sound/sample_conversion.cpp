/*
 * Implements the in-place conversion declared in the header. convertSamples reads rate, sample
 * size and channel count from the two format bytes and calls the helpers in that order, each
 * rewriting the same buffer. Helpers that grow the data (doubling, widening, going to stereo) walk
 * from the last frame backward, so no input is overwritten before it is read. Helpers that shrink
 * it walk forward.
 */
#include "sound/sample_conversion.h"

#include <cstring>

#include "sound/sound_format.h"

namespace lumora {

namespace {

// One sample of a frame, as a signed value for 16-bit and unsigned for 8-bit.
int32_t sampleAt(const uint8_t* frame, int channel, bool wide) {
  // 8-bit samples come back unsigned (0..255, silence 128), so averages of them are taken around
  // 128.
  if (!wide) return frame[channel];
  int16_t v;
  std::memcpy(&v, frame + channel * 2, 2);
  return v;
}

void storeSample(uint8_t* frame, int channel, bool wide, int32_t value) {
  if (!wide) {
    frame[channel] = uint8_t(value);
    return;
  }
  int16_t v = int16_t(value);
  std::memcpy(frame + channel * 2, &v, 2);
}

int32_t doubleRate(uint8_t* buffer, int32_t frames, int channels, bool wide, const uint8_t* previous) {
  const int bpf = channels * (wide ? 2 : 1);
  // Input frame j and its predecessor (or `previous` when j is 0) are copied out before any write,
  // because for j = 0 output frame 0 is input frame 0 itself.
  for (int32_t j = frames - 1; j >= 0; --j) {
    uint8_t in[4], before[4];
    std::memcpy(in, buffer + j * bpf, size_t(bpf));
    std::memcpy(before, j > 0 ? buffer + (j - 1) * bpf : previous, size_t(bpf));
    std::memcpy(buffer + (2 * j + 1) * bpf, in, size_t(bpf));
    for (int c = 0; c < channels; ++c)
      storeSample(buffer + 2 * j * bpf, c, wide, (sampleAt(before, c, wide) + sampleAt(in, c, wide)) / 2);
  }
  return frames * 2;
}

int32_t halveRate(uint8_t* buffer, int32_t frames, int channels, bool wide) {
  const int bpf = channels * (wide ? 2 : 1);
  // Walks forward: output frame j is written at or before input frame 2j, which has already been
  // read. An odd last frame is dropped, so 5 frames become 2.
  const int32_t out = frames / 2;
  for (int32_t j = 0; j < out; ++j) {
    const uint8_t* a = buffer + 2 * j * bpf;
    const uint8_t* b = a + bpf;
    uint8_t result[4];
    for (int c = 0; c < channels; ++c) {
      const int32_t v = channels == 1 ? sampleAt(a, c, wide) : (sampleAt(a, c, wide) + sampleAt(b, c, wide)) / 2;
      storeSample(result, c, wide, v);
    }
    std::memcpy(buffer + j * bpf, result, size_t(bpf));
  }
  return out;
}

void widen(uint8_t* buffer, int32_t samples) {
  // 8-bit to 16-bit: 200 becomes (200 - 128) × 256 = 18432. The walk is backward because each
  // sample doubles in size.
  for (int32_t i = samples - 1; i >= 0; --i) storeSample(buffer + i * 2, 0, true, (int32_t(buffer[i]) - 128) * 256);
}

void narrow(uint8_t* buffer, int32_t samples) {
  // Keeps the high byte, shifted back around 128: 18432 >> 8 = 72, plus 128 gives 200; -256 read
  // as uint16_t is 65280, >> 8 = 255, plus 128 wraps to 127.
  for (int32_t i = 0; i < samples; ++i) buffer[i] = uint8_t((uint16_t(sampleAt(buffer + i * 2, 0, true)) >> 8) + 128);
}

void toMono(uint8_t* buffer, int32_t frames, bool wide) {
  // Forward is enough here, since frame j's mono output lies at or before its stereo input.
  for (int32_t j = 0; j < frames; ++j) {
    uint8_t frame[4];
    std::memcpy(frame, buffer + j * (wide ? 4 : 2), wide ? 4 : 2);
    storeSample(buffer + j * (wide ? 2 : 1), 0, wide, (sampleAt(frame, 0, wide) + sampleAt(frame, 1, wide)) / 2);
  }
}

void toStereo(uint8_t* buffer, int32_t frames, bool wide) {
  const int size = wide ? 2 : 1;
  for (int32_t j = frames - 1; j >= 0; --j) {
    uint8_t sample[2];
    std::memcpy(sample, buffer + j * size, size_t(size));
    std::memcpy(buffer + 2 * j * size, sample, size_t(size));
    std::memcpy(buffer + (2 * j + 1) * size, sample, size_t(size));
  }
}

}  // namespace

int32_t convertSamples(uint8_t* buffer, int32_t frames, uint32_t from, uint32_t to,
                       const std::array<uint8_t, 4>& previous) {
  // Example: 512 frames of 22050 Hz 8-bit mono for 44.1 kHz 16-bit stereo output are doubled to
  // 1024 frames, widened to 1024 16-bit samples, then duplicated into 1024 stereo frames (4096
  // bytes).
  const int channels = soundIsStereo(from) ? 2 : 1;
  bool wide = soundIs16Bit(from);
  int shift = soundRateShift(from);
  while (shift > soundRateShift(to)) {
    frames = doubleRate(buffer, frames, channels, wide, previous.data());
    --shift;
  }
  while (shift < soundRateShift(to)) {
    frames = halveRate(buffer, frames, channels, wide);
    ++shift;
  }
  if (wide != soundIs16Bit(to)) {
    // `frames * channels` counts single samples, which is what the size helpers take.
    if (wide) narrow(buffer, frames * channels);
    else widen(buffer, frames * channels);
    wide = soundIs16Bit(to);
  }
  if (channels == 2 && !soundIsStereo(to)) toMono(buffer, frames, wide);
  if (channels == 1 && soundIsStereo(to)) toStereo(buffer, frames, wide);
  return frames;
}

}  // namespace lumora
