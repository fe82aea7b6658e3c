// Arbitrary bytes as a loaded MPEG audio file and as sound data: the ID3
// readers over the start of the input and its last 128 bytes, the frame
// scan that turns a file into a playable sound, and the decoder of the
// format the first byte names over the rest, set up, skipped into and
// decoded the way a looping channel uses it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/id3_tags.h"
#include "sound/mpeg_frame_header.h"
#include "sound/sound_decoder.h"
#include "sound/sound_format.h"

namespace {

using namespace lumora;

// Enough output to pass several packets and MPEG frames, little enough that
// each input stays fast.
constexpr int32_t kMaxFramesDecoded = 1 << 14;

void readTags(const uint8_t* data, size_t size) {
  Id3Fields fields;
  if (size >= 128) readId3v1(data + size - 128, 128, fields);
  const size_t tag = id3v2Size(data, size);
  readId3v2(data, tag ? tag : size, fields);
}

void decode(const uint8_t* data, size_t size) {
  if (size < 3) return;
  SoundDefinition def;
  def.format = data[0];
  def.sampleCount = int32_t(data[1]) << 8 | data[2];
  def.seekSamples = data[2] & 0x3F;
  def.data = data + 3;
  def.dataLength = int32_t(size - 3);
  std::unique_ptr<SoundDecoder> decoder = createSoundDecoder(def.format);
  if (!decoder) return;
  std::vector<uint8_t> buffer(size_t(4096) * 4);
  for (int pass = 0; pass < 2; ++pass) {
    decoder->setup(def, pass == 0);
    decoder->decode(nullptr, def.seekSamples);
    for (int32_t total = 0; total < kMaxFramesDecoded;) {
      const int32_t got = decoder->decode(buffer.data(), 4096);
      if (got <= 0) break;
      total += got;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readTags(data, size);
  scanMpegAudio(data, size);
  decode(data, size);
  return 0;
}
