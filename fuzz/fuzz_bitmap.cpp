// Arbitrary bytes through the bitmap decoders. The first byte picks the tag
// (T_JPEG_BITS, T_LOSSLESS, T_JPEG2, T_JPEG3, T_LOSSLESS2) and, with its top
// bit, a T_JPEG_TABLES tag whose length is the next two bytes; the rest is
// the tables followed by the bitmap body after its id. The bytes become a
// one-bitmap movie, the bitmap is made ready and every pixel byte is read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "format/tag_codes.h"
#include "core/movie/tag_dispatch.h"
#include "render/image/bitmap_character.h"

namespace {

using namespace lumora;

using Bytes = std::vector<uint8_t>;

constexpr int kBitmapTags[] = {T_JPEG_BITS, T_LOSSLESS, T_JPEG2, T_JPEG3, T_LOSSLESS2};
constexpr uint16_t kBitmapId = 1;

void put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putLongTag(Bytes& out, int code, const uint8_t* body, size_t size, bool withId) {
  put16(out, uint32_t(code) << 6 | 0x3F);
  put32(out, uint32_t(size + (withId ? 2 : 0)));
  if (withId) put16(out, kBitmapId);
  out.insert(out.end(), body, body + size);
}

// Header: "QMU", version 7, length; a 1-bit-field frame rectangle, rate,
// frame count; then the tags and T_END.
Bytes movieOf(const Bytes& tags) {
  Bytes body = {0x08, 0x00};  // rectangle with 1-bit fields
  put16(body, 0x0C00);
  put16(body, 1);
  body.insert(body.end(), tags.begin(), tags.end());
  put16(body, 0);
  Bytes file = {'Q', 'M', 'U', 7};
  put32(file, uint32_t(body.size() + 8));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int code = kBitmapTags[(data[0] & 0x7F) % 5];
  const uint8_t* rest = data + 1;
  size_t restSize = size - 1;

  Bytes tags;
  if (data[0] & 0x80) {
    if (restSize < 2) return 0;
    size_t tablesSize = size_t(rest[0] | rest[1] << 8);
    rest += 2;
    restSize -= 2;
    if (tablesSize > restSize) tablesSize = restSize;
    putLongTag(tags, T_JPEG_TABLES, rest, tablesSize, false);
    rest += tablesSize;
    restSize -= tablesSize;
  }
  putLongTag(tags, code, rest, restSize, true);

  const Bytes file = movieOf(tags);
  Movie movie;
  movie.pushData(file.data(), file.size());
  while (doTag(movie) == kDoTagDone) {
  }
  Character* character = movie.dictionary.find(kBitmapId);
  if (!character) return 0;

  BitmapCharacterSettings settings;
  settings.bitmap.maxBitmapBytes = 1u << 20;  // keeps each run fast
  settings.jpeg.maxScans = 64;
  settings.jpeg.maxLibraryBytes = 2u << 20;
  const Bitmap* bitmap = makeBitmapReady(*character, settings);
  if (!bitmap) return 0;
  volatile uint32_t sum = 0;
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t x = 0; x < bitmap->rowBytes; ++x) sum = sum + bitmap->row(y)[x];
  if (bitmap->palette)
    for (const auto& entry : bitmap->palette->entries) sum = sum + entry[3];
  return 0;
}
