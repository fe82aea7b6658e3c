#pragma once
// Prints a movie in .qasm syntax (docs/qasm.md). Every tag is decoded into
// its statement and the statement is assembled again on the spot; a tag
// whose text does not give back its exact bytes (an encoding our writer
// would not choose, or a body that is not well formed) is printed as a raw
// tag instead, so assembling the printed text always gives the same movie.
// Bitmaps are printed raw, since their image files cannot be recovered.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora::kit {

struct QasmDumpLimits {
  // Sprites nested deeper than this are printed as raw tags.
  int maxSpriteDepth = 32;
};

// False with a one-line reason when the bytes are not a movie (wrong magic,
// short header, a compressed body that does not inflate).
bool disassembleMovie(const uint8_t* bytes, size_t size, std::string& text, std::string& reason,
                      const QasmDumpLimits& limits = {});

}  // namespace lumora::kit
