#include "sound/adpcm_decoder.h"

#include <algorithm>
#include <cstring>

#include "sound/adpcm_tables.h"
#include "sound/sound_format.h"

namespace lumora {

void AdpcmDecoder::init(const SoundDefinition& definition, bool reset) {
  stereo_ = soundIsStereo(definition.format);
  codeSize_ = 0;
  channels_ = {};
  frameCounter_ = 0;
  bitBuffer_ = 0;
  bitCount_ = 0;
  read_ = data_;
  end_ = data_ ? data_ + std::max<int32_t>(definition.dataLength, 0) : nullptr;
}

void AdpcmDecoder::fill() {
  while (bitCount_ <= 24 && read_ < end_) {
    bitBuffer_ = bitBuffer_ << 8 | *read_++;
    bitCount_ += 8;
  }
}

// A read that runs out of data takes the bits there are, padded with zeros.
uint32_t AdpcmDecoder::readBits(int n) {
  if (bitCount_ < n) fill();
  if (bitCount_ < n) {
    uint32_t value = bitCount_ ? (bitBuffer_ & ((1u << bitCount_) - 1)) << (n - bitCount_) : 0;
    bitCount_ = 0;
    return value;
  }
  bitCount_ -= n;
  return bitBuffer_ >> bitCount_ & ((1u << n) - 1);
}

int32_t AdpcmDecoder::readSigned(int n) {
  uint32_t v = readBits(n);
  return int32_t(v << (32 - n)) >> (32 - n);
}

// Whole bytes are stepped over directly, never past the end; the rest goes
// through the bit buffer.
void AdpcmDecoder::skipBits(uint64_t bits) {
  if (bits <= uint64_t(bitCount_)) {
    bitCount_ -= int(bits);
    return;
  }
  bits -= bitCount_;
  bitCount_ = 0;
  const uint64_t bytes = std::min<uint64_t>(bits / 8, uint64_t(end_ - read_));
  read_ += bytes;
  if (bits / 8 > bytes) return;  // the data ended inside the skip
  if (bits % 8) readBits(int(bits % 8));
}

int16_t AdpcmDecoder::decodeCode(Channel& channel, uint32_t code) {
  const int b = codeSize_;
  int32_t step = kAdpcmStepSizes[channel.index];
  const uint32_t signBit = 1u << (b - 1);
  int32_t diff = 0;
  for (uint32_t mask = 1u << (b - 2); mask; mask >>= 1) {
    if (code & mask) diff += step;
    step >>= 1;
  }
  diff += step;
  channel.predicted += (code & signBit) ? -diff : diff;
  channel.index = std::clamp(channel.index + kAdpcmIndexAdjust[b][code & (signBit - 1)], 0, kAdpcmMaxIndex);
  channel.predicted = std::clamp(channel.predicted, -32768, 32767);
  return int16_t(channel.predicted);
}

int32_t AdpcmDecoder::decodeFrames(int16_t* out, int32_t frames) {
  const int channelCount = stereo_ ? 2 : 1;
  if (codeSize_ == 0) codeSize_ = int(readBits(2)) + 2;
  int32_t done = 0;
  for (; done < frames; ++done) {
    if (exhausted()) break;
    ++frameCounter_;
    for (int c = 0; c < channelCount; ++c) {
      Channel& channel = channels_[c];
      int16_t sample;
      if (frameCounter_ % kPacketFrames == 1) {
        channel.predicted = readSigned(16);
        channel.index = int32_t(readBits(6));
        if (channel.index > kAdpcmMaxIndex) channel.index = kAdpcmMaxIndex;
        sample = int16_t(channel.predicted);
      } else {
        sample = decodeCode(channel, readBits(codeSize_));
      }
      if (out) *out++ = sample;
    }
  }
  return done;
}

// Only asked for right after setup: whole packets are skipped by their
// size in bits, the remainder is decoded and dropped. The frame counter
// moves only by the decoded remainder, which keeps it right modulo 4096.
void AdpcmDecoder::skipFrames(int32_t frames) {
  const int channelCount = stereo_ ? 2 : 1;
  if (codeSize_ == 0) codeSize_ = int(readBits(2)) + 2;
  const uint64_t packetBits = uint64_t(16 + 6 + (kPacketFrames - 1) * codeSize_) * channelCount;
  skipBits(uint64_t(frames / kPacketFrames) * packetBits);
  int32_t rest = frames % kPacketFrames;
  const int32_t chunk = kSkipScratchSamples / channelCount;
  while (rest > 0) {
    const int32_t n = std::min(rest, chunk);
    decodeFrames(scratch_.data(), n);
    rest -= n;
  }
}

// The whole request counts as produced; frames past the end of the data
// come out as silence.
int32_t AdpcmDecoder::decode(uint8_t* destination, int32_t frames) {
  if (frames <= 0) return 0;
  const int channelCount = stereo_ ? 2 : 1;
  if (!data_) {
    if (destination) std::memset(destination, 0, size_t(frames) * channelCount * sizeof(int16_t));
    return frames;
  }
  if (!destination) {
    skipFrames(frames);
    return frames;
  }
  auto* out = reinterpret_cast<int16_t*>(destination);
  const int32_t done = decodeFrames(out, frames);
  std::memset(out + done * channelCount, 0, size_t(frames - done) * channelCount * sizeof(int16_t));
  return frames;
}

}  // namespace lumora
