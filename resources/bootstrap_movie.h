#pragma once
// The bootstrap movie the player carries inside itself: one zlib stream of
// an uncompressed movie whose byte code registers the built-in classes.
#include <cstdint>
#include <span>

namespace lumora {

std::span<const uint8_t> bootstrapMovieStream();

}  // namespace lumora
