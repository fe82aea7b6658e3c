/*
 * Turns WAV and MP3 input into sound tag bodies and per-frame stream blocks. readWav and readMp3
 * fill a PcmSound or an Mp3File; writeSoundTag and writeMp3SoundTag produce whole-sound bodies,
 * raw or ADPCM-coded through encodeAdpcm. StreamWriter is used in order: startPcm or startMp3 sets
 * the format, the samples per timeline frame and the counters; head gives the stream head; then
 * each nextBlock call yields the next frame's block until it returns false. For MP3 it tracks the
 * next MPEG frame and the samples already emitted, from which each block's seek is derived.
 */
#include "tools/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/adpcm_tables.h"
#include "sound/mpeg_frame_header.h"
#include "sound/sound_format.h"

namespace lumora::kit {

namespace {

// The top byte is widened to uint32_t before shifting, so a byte of 0x80 or more does not shift
// into an int's sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Samples are interleaved per frame. 8-bit WAV data is unsigned around 128 and is scaled to the
// 16-bit range, so 0 gives -32768 and 255 gives 32512.
int32_t sample16(const PcmSound& s, int32_t frame, int channel) {
  const size_t at = (size_t(frame) * s.channels + channel) * (s.bits / 8);
  if (s.bits == 8) return (int32_t(s.data[at]) - 128) * 256;
  return int16_t(le16(s.data.data() + at));
}

// Picks the code the decoder turns into the value nearest the target,
// walking the magnitude bits from the top as the decoder adds them.
uint32_t encodeSample(int32_t target, int32_t& predicted, int32_t& index, int b) {
  // The code's top bit is the sign, and each magnitude bit below it halves the step. With b = 2,
  // step 7 and a target 10 above the prediction: the single magnitude bit is set (diff 7), the
  // step drops to 3, and the final add makes diff 10.
  int32_t step = kAdpcmStepSizes[index];
  int32_t delta = target - predicted;
  const uint32_t sign = delta < 0 ? 1u << (b - 1) : 0;
  if (delta < 0) delta = -delta;
  uint32_t code = sign;
  int32_t diff = 0;
  for (uint32_t mask = 1u << (b - 2); mask; mask >>= 1) {
    if (delta >= step) {
      code |= mask;
      delta -= step;
      diff += step;
    }
    step >>= 1;
  }
  diff += step;
  predicted = std::clamp(predicted + (sign ? -diff : diff), -32768, 32767);
  // The index moves by the table entry for the magnitude bits alone and stays within
  // 0..kAdpcmMaxIndex.
  index = std::clamp(index + kAdpcmIndexAdjust[b][code & ((1u << (b - 1)) - 1)], 0, kAdpcmMaxIndex);
  return code;
}

}  // namespace

bool readWav(const std::vector<uint8_t>& f, PcmSound& sound, std::string& error) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool haveFormat = false;
  // Chunks are walked by their headers. A size that runs past the file ends the walk, and an odd
  // size skips one pad byte.
  for (size_t at = 12; at + 8 <= f.size();) {
    const uint32_t size = le32(f.data() + at + 4);
    const uint8_t* body = f.data() + at + 8;
    if (size > f.size() - at - 8) break;
    // A format chunk must come before the data chunk; a data chunk seen first is skipped.
    if (std::memcmp(f.data() + at, "fmt ", 4) == 0 && size >= 16) {
      // Format tag 1 is uncompressed PCM.
      if (le16(body) != 1) {
        error = "WAV file is not plain PCM";
        return false;
      }
      sound.channels = le16(body + 2);
      sound.rate = int32_t(le32(body + 4));
      sound.bits = le16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(f.data() + at, "data", 4) == 0 && haveFormat) {
      if ((sound.bits != 8 && sound.bits != 16) || (sound.channels != 1 && sound.channels != 2)) {
        error = "WAV samples must be 8 or 16 bits, mono or stereo";
        return false;
      }
      if (wavRateCode(sound.rate) < 0) {
        error = "WAV rate must be 5512, 11025, 22050 or 44100 Hz";
        return false;
      }
      // Only the first data chunk that follows a format chunk is kept.
      sound.data.assign(body, body + size);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  error = "WAV file has no format and data chunks";
  return false;
}

int wavRateCode(int32_t rate) {
  switch (rate) {
    // Both 5512 and 5513 are accepted for the lowest rate.
    case 5512: case 5513: return 0;
    case 11025: return 1;
    case 22050: return 2;
    case 44100: return 3;
    default: return -1;
  }
}

bool readMp3(std::vector<uint8_t> file, Mp3File& mp3, std::string& error) {
  MpegFrameHeader first;
  const int64_t start = findFirstMpegFrame(file.data(), file.size(), &first);
  if (start < 0) {
    error = "no MPEG audio frames in the MP3 file";
    return false;
  }
  // Bytes before the first frame are dropped, so frame offsets are relative to this trimmed
  // buffer.
  mp3.bytes.assign(file.begin() + start, file.end());
  mp3.frames.clear();
  // The scan stops at the first header that does not parse or the first frame that runs past the
  // end.
  for (size_t at = 0; at + 4 <= mp3.bytes.size();) {
    MpegFrameHeader h;
    if (!parseMpegFrameHeader(mp3.bytes.data() + at, mp3.bytes.size() - at, h) ||
        at + size_t(h.frameBytes) > mp3.bytes.size())
      break;
    mp3.frames.push_back({at, size_t(h.frameBytes), h.samplesPerFrame});
    at += size_t(h.frameBytes);
  }
  // Trailing bytes after the last whole frame are cut off. With no frames found, the trimmed
  // buffer is kept as it is.
  if (!mp3.frames.empty()) mp3.bytes.resize(mp3.frames.back().offset + mp3.frames.back().bytes);
  mp3.format = makeSoundFormat(kSoundMp3, mpegRateCode(first), true, !first.mono);
  return true;
}

std::vector<uint8_t> encodeAdpcm(const PcmSound& sound, int32_t firstFrame, int32_t frames, int b) {
  BitWriter w;
  // The 2-bit header stores b - 2, so code sizes 2 to 5 fit.
  w.writeUnsigned(uint32_t(b - 2), 2);
  int32_t predicted[2] = {0, 0}, index[2] = {0, 0};
  for (int32_t f = 0; f < frames; ++f) {
    for (int c = 0; c < sound.channels; ++c) {
      // Frames past the sound's end are coded as silence.
      const int32_t target = firstFrame + f < sound.frames() ? sample16(sound, firstFrame + f, c) : 0;
      // Every 4096 frames, counted from firstFrame, each channel restarts from a raw 16-bit sample
      // and a 6-bit step index, so every stream block begins with one. The index is capped at 63
      // to fit its field.
      if (f % 4096 == 0) {
        predicted[c] = target;
        index[c] = std::min(index[c], 63);
        w.writeSigned(target, 16);
        w.writeUnsigned(uint32_t(index[c]), 6);
      } else {
        w.writeUnsigned(encodeSample(target, predicted[c], index[c], b), b);
      }
    }
  }
  return w.take();
}

std::vector<uint8_t> writeSoundTag(uint16_t id, const PcmSound& pcm, SoundEncoding encoding, int codeBits) {
  BitWriter w;
  w.u16(id);
  const int rateCode = wavRateCode(pcm.rate);
  if (encoding == SoundEncoding::Adpcm) {
    // ADPCM always marks the format as 16-bit; raw data keeps the WAV's own sample size.
    w.u8(uint8_t(makeSoundFormat(kSoundAdpcm, rateCode, true, pcm.channels == 2)));
    w.u32(uint32_t(pcm.frames()));
    w.bytes(encodeAdpcm(pcm, 0, pcm.frames(), codeBits));
  } else {
    w.u8(uint8_t(makeSoundFormat(kSoundRawLittleEndian, rateCode, pcm.bits == 16, pcm.channels == 2)));
    w.u32(uint32_t(pcm.frames()));
    w.bytes(pcm.data);
  }
  return w.take();
}

std::vector<uint8_t> writeMp3SoundTag(uint16_t id, const Mp3File& mp3, uint16_t seekSamples) {
  BitWriter w;
  w.u16(id);
  w.u8(uint8_t(mp3.format));
  uint32_t samples = 0;
  // The sample count is the sum over all kept MPEG frames.
  for (const MpegFrame& f : mp3.frames) samples += uint32_t(f.samples);
  w.u32(samples);
  w.u16(seekSamples);
  w.bytes(mp3.bytes);
  return w.take();
}

bool StreamWriter::startPcm(PcmSound pcm, SoundEncoding encoding, int codeBits, double fps, std::string& error) {
  // Written as !(fps > 0) so a NaN rate also fails.
  if (!(fps > 0)) {
    error = "a stream needs a frame rate above 0";
    return false;
  }
  pcm_ = std::move(pcm);
  pcmEncoding_ = encoding;
  codeBits_ = codeBits;
  const bool adpcm = encoding == SoundEncoding::Adpcm;
  format_ = makeSoundFormat(adpcm ? kSoundAdpcm : kSoundRawLittleEndian, wavRateCode(pcm_.rate),
                            adpcm || pcm_.bits == 16, pcm_.channels == 2);
  // The result is floor(rate / fps), capped at 65535; a 22050 Hz format at 12 fps gives 1837
  // samples per frame.
  samplesPerFrame_ = uint16_t(std::min(65535.0, std::floor(soundRateHz(format_) / fps)));
  encoding_ = Pcm;
  frameIndex_ = 0;
  return true;
}

bool StreamWriter::startMp3(Mp3File mp3, double fps, uint16_t latencySeek, std::string& error) {
  if (!(fps > 0)) {
    error = "a stream needs a frame rate above 0";
    return false;
  }
  MpegFrameHeader h;
  parseMpegFrameHeader(mp3.bytes.data(), mp3.bytes.size(), h);
  mp3_ = std::move(mp3);
  format_ = mp3_.format;
  samplesPerFrame_ = uint16_t(std::min(65535.0, std::floor(h.sampleRate / fps)));
  latencySeek_ = latencySeek;
  encoding_ = Mp3;
  frameIndex_ = 0;
  nextMpegFrame_ = 0;
  samplesEmitted_ = 0;
  return true;
}

std::vector<uint8_t> StreamWriter::head() const {
  BitWriter w;
  w.u8(uint8_t(kStandardOutputFormat & 0x0F));
  w.u8(uint8_t(format_));
  w.u16(samplesPerFrame_);
  // Only MP3 heads carry the latency seek.
  if (encoding_ == Mp3) w.u16(latencySeek_);
  return w.take();
}

bool StreamWriter::nextBlock(std::vector<uint8_t>& body) {
  BitWriter w;
  const int64_t frameStart = int64_t(frameIndex_) * samplesPerFrame_;
  if (encoding_ == Pcm) {
    // A PCM stream ends once the frame's first sample lies past the sound.
    if (frameStart >= pcm_.frames()) return false;
    const int32_t frames = samplesPerFrame_;
    if (pcmEncoding_ == SoundEncoding::Adpcm) {
      // ADPCM blocks always code a full frame, padding past the end with silence, while raw blocks
      // are simply cut short.
      w.bytes(encodeAdpcm(pcm_, int32_t(frameStart), frames, codeBits_));
    } else {
      const size_t bpf = size_t(pcm_.channels * pcm_.bits / 8);
      const size_t from = size_t(frameStart) * bpf;
      const size_t to = std::min(pcm_.data.size(), from + size_t(frames) * bpf);
      w.bytes(std::vector<uint8_t>(pcm_.data.begin() + long(from), pcm_.data.begin() + long(to)));
    }
  } else if (encoding_ == Mp3) {
    if (nextMpegFrame_ >= mp3_.frames.size()) return false;
    // The MPEG frames that end within this timeline frame, so the block
    // begins at or before the frame's first sample and its seek (the samples
    // before that first sample) is never negative: after a goto the player
    // drops exactly those, while a negative seek would keep the resync seek
    // pending and add silence to every later block.
    const int64_t frameEnd = frameStart + samplesPerFrame_;
    size_t last = nextMpegFrame_;
    int64_t samples = 0;
    int64_t emitted = samplesEmitted_;
    while (last < mp3_.frames.size() && emitted + mp3_.frames[last].samples <= frameEnd) {
      samples += mp3_.frames[last].samples;
      emitted += mp3_.frames[last].samples;
      ++last;
    }
    // With 1837 samples per frame and 1152-sample MPEG frames, block 0 takes one frame (samples
    // 1152, seek 0). Block 1 takes two more frames (samples 2304, seek 1837 - 1152 = 685). A block
    // carries no MPEG frames when none end within it.
    w.u16(uint16_t(samples));
    // The seek is clamped to 0..32767 to fit its field.
    w.u16(uint16_t(std::clamp<int64_t>(frameStart - samplesEmitted_, 0, 32767)));
    for (size_t i = nextMpegFrame_; i < last; ++i) {
      const MpegFrame& f = mp3_.frames[i];
      w.bytes(std::vector<uint8_t>(mp3_.bytes.begin() + long(f.offset), mp3_.bytes.begin() + long(f.offset + f.bytes)));
    }
    nextMpegFrame_ = last;
    samplesEmitted_ = emitted;
  } else {
    return false;
  }
  ++frameIndex_;
  body = w.take();
  return true;
}

}  // namespace lumora::kit
