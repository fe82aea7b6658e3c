#include "resources/bootstrap_movie.h"

#include <cstddef>

namespace lumora {

// Made at build time from resources/bootstrap.qasm.
extern const uint8_t kBootstrapMovie[];
extern const size_t kBootstrapMovie_size;

std::span<const uint8_t> bootstrapMovieStream() { return {kBootstrapMovie, kBootstrapMovie_size}; }

}  // namespace lumora
