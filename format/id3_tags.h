#pragma once
// ID3 tags of MPEG audio: the 128-byte version 1 tag at the end of a file
// and the version 2.3 / 2.4 tag at its start, read into name and value
// pairs (values as UTF-8) in the order a Sound object's `id3` gets them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lumora {

using Id3Fields = std::vector<std::pair<std::string, std::string>>;

// songname, artist, album, year, comment, track (only when byte 125 is 0)
// and genre of a tag that begins with "TAG"; nothing otherwise.
void readId3v1(const uint8_t* tag128, size_t size, Id3Fields& out);

// The text ("T..."), URL ("W...") and "COMM" frames of a version 2.3 or
// 2.4 tag at `data`: each frame other than "COMM" under its own id, and the
// common ones also under songname, artist, album, year, track, genre and
// comment. A fault ends the reading; the frames before it stay.
void readId3v2(const uint8_t* data, size_t size, Id3Fields& out);

// The bytes an ID3v2 tag at the start of `data` takes (header, body and
// footer), or 0 when there is none.
size_t id3v2Size(const uint8_t* data, size_t size);

}  // namespace lumora
