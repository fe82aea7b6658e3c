#pragma once
// Sound tag bodies from WAV and MP3 files: event sounds (T_SOUND), and
// stream heads and per-frame stream blocks. WAV samples are written raw
// (format 3) or ADPCM-encoded (format 1, code sizes 2 to 5 bits); MP3 files
// are copied frame by frame (format 2).
#include <cstdint>
#include <string>
#include <vector>

#include "format/bit_writer.h"

namespace lumora::kit {

// PCM samples of a WAV file: 8-bit unsigned or 16-bit signed, interleaved.
struct PcmSound {
  int32_t rate = 0;
  int channels = 1;
  int bits = 16;
  std::vector<uint8_t> data;
  int32_t frames() const { return int32_t(data.size() / size_t(channels * bits / 8)); }
};

bool readWav(const std::vector<uint8_t>& file, PcmSound& sound, std::string& error);

// The rate code of a WAV rate (5512 or 5513, 11025, 22050, 44100); -1 for others.
int wavRateCode(int32_t rate);

// One MPEG audio frame of an MP3 file.
struct MpegFrame {
  size_t offset = 0;
  size_t bytes = 0;
  int32_t samples = 0;
};

struct Mp3File {
  std::vector<uint8_t> bytes;
  std::vector<MpegFrame> frames;  // from the first valid frame on
  uint32_t format = 0;            // sound format byte: code 2, rate code, 16-bit, channels
};

bool readMp3(std::vector<uint8_t> file, Mp3File& mp3, std::string& error);

// ADPCM encoding of 16-bit samples (8-bit ones are widened first), packets
// of 4096 frames, with the 2-bit code-size field in front.
std::vector<uint8_t> encodeAdpcm(const PcmSound& sound, int32_t firstFrame, int32_t frames, int codeBits);

enum class SoundEncoding { Raw, Adpcm, Mp3 };

std::vector<uint8_t> writeSoundTag(uint16_t id, const PcmSound& pcm, SoundEncoding encoding, int codeBits);
std::vector<uint8_t> writeMp3SoundTag(uint16_t id, const Mp3File& mp3, uint16_t seekSamples);

// A stream of one sound over the frames of a timeline.
class StreamWriter {
 public:
  // `framesPerSecond` is the movie's rate (8.8 fixed point ÷ 256).
  bool startPcm(PcmSound pcm, SoundEncoding encoding, int codeBits, double framesPerSecond, std::string& error);
  bool startMp3(Mp3File mp3, double framesPerSecond, uint16_t latencySeek, std::string& error);
  // The T_STREAM_HEAD or T_STREAM_HEAD2 body.
  std::vector<uint8_t> head() const;
  // The next frame's T_STREAM_BLOCK body; false once the sound has ended.
  bool nextBlock(std::vector<uint8_t>& body);
  bool active() const { return encoding_ != Inactive; }

 private:
  enum Mode { Inactive, Pcm, Mp3 };
  Mode encoding_ = Inactive;
  SoundEncoding pcmEncoding_ = SoundEncoding::Raw;
  int codeBits_ = 4;
  PcmSound pcm_;
  Mp3File mp3_;
  uint32_t format_ = 0;
  uint16_t samplesPerFrame_ = 0;
  uint16_t latencySeek_ = 0;
  int32_t frameIndex_ = 0;
  size_t nextMpegFrame_ = 0;
  int64_t samplesEmitted_ = 0;
};

}  // namespace lumora::kit
