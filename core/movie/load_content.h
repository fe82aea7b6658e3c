#pragma once
// What the first bytes of a movie load turn out to be: a movie stream
// ("QMU", "QMZ", ASCII case-insensitive, or "<?", which then fails the
// container's own header check), a JPEG image (its start marker), or
// nothing the player shows. Until enough bytes are there it is unknown.
#include <cstddef>
#include <cstdint>

namespace lumora {

enum class LoadContent : uint8_t { Unknown, Movie, Image, Unrecognised };

// `complete`: no more bytes will come, so too short a start is unrecognised.
LoadContent recognizeContent(const uint8_t* bytes, size_t count, bool complete);

}  // namespace lumora
