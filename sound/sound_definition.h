#pragma once
// The samples of one sound: its format byte and where its encoded data lies.
// A definition never owns its data; it points into the movie buffer, which
// outlives every character. A stream's definition describes one stream
// block at a time: its data changes as the blocks are read.
#include <cstdint>

namespace lumora {

struct Character;

struct SoundDefinition {
  uint32_t format = 0;
  int32_t sampleCount = 0;  // frames of the whole sound; of a stream, per timeline frame
  const uint8_t* data = nullptr;
  int32_t dataLength = 0;
  int32_t seekSamples = 0;  // MP3 decoder start-up frames to drop, else 0
};

// The definition of a sound character, made on first use and kept with the
// character; null for anything that is not a readable sound.
const SoundDefinition* soundDefinitionOf(const Character& sound);

}  // namespace lumora
