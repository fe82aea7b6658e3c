#pragma once
// Tag headers and tag lists. A header is the 16-bit word code << 6 | length,
// followed by a 32-bit length in the long form (length bits 0x3F). Bitmap
// definitions always take the long form because their readers find the tag
// again by stepping back a fixed six bytes from the character id.
#include <cstdint>
#include <vector>

namespace lumora {

// Whether a tag code must be written with the long header.
bool tagNeedsLongHeader(int code);

// Appends the header for a body of `length` bytes. The long form is used
// when `forceLong`, when the code requires it, or when the length does not
// fit in six bits.
void appendTagHeader(std::vector<uint8_t>& out, int code, uint32_t length, bool forceLong = false);

// Appends header and body.
void appendTag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body,
               bool forceLong = false);

}  // namespace lumora
