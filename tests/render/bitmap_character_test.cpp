/*
 * Checks that a bitmap character defined by a movie's tags holds no pixels until makeBitmapReady
 * decodes it from its tag, keeps them until they are released, and can decode them again later.
 * Locks shield pixels from releaseBitmapPixels and releaseUnlockedBitmaps. A memory shortage
 * purges unlocked bitmaps and allows a later retry, while undecodable data is refused for good
 * without purging. Further cases cover T_JPEG_BITS needing the movie's first T_JPEG_TABLES, the
 * T_JPEG3 alpha plane, and a corrupt header at the kept tag position requesting a quit.
 */
#include "render/image/bitmap_character.h"

#include <gtest/gtest.h>

#include "core/movie/character.h"
#include "base/system_heap.h"
#include "format/tag_codes.h"
#include "tests/render/bitmap_fixture.h"

namespace lumora {
namespace {

using namespace bitmaptest;

// A format-5 lossless 2 x 2 bitmap whose 16 raw bytes are all 0x77, so every stored byte reads
// back as 0x77.
Bytes opaqueLossless(uint16_t id) {
  return bitmapTag(T_LOSSLESS, id, losslessBody(5, 2, 2, Bytes(16, 0x77)));
}

// An 8 x 8 single-color complete JPEG stream under a T_JPEG2 tag.
Bytes jpeg2(uint16_t id) { return bitmapTag(T_JPEG2, id, encodeJpeg(flatImage(8, 8, 200, 100, 50))); }

TEST(BitmapCharacterTest, DecodesOnFirstUseAndKeepsThePixels) {
  Bytes tags = opaqueLossless(1);
  testbytes::append(tags, jpeg2(2));
  BitmapMovie m(tags);
  Character& lossless = m.character(1);
  Bitmap* b = characterBitmap(lossless);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->hasPixels());  // nothing decoded at definition

  Bitmap* ready = makeBitmapReady(lossless);
  ASSERT_EQ(ready, b);
  // The pixel pointer from the first decode; seeing the same pointer on the second call shows the
  // buffer was reused.
  const uint8_t* bits = ready->bits;
  EXPECT_EQ(makeBitmapReady(lossless)->bits, bits);  // not decoded again

  Bitmap* jpeg = makeBitmapReady(m.character(2));
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->width, 8);

  // Only the pixels go: the Bitmap object stays attached to the character, so b is still valid and
  // is filled again below.
  releaseBitmapPixels(lossless);
  EXPECT_FALSE(b->hasPixels());
  ASSERT_NE(makeBitmapReady(lossless), nullptr);  // decoded again from the tag
  // Byte 7 of row 1 is the second pixel's last byte, which can only be 0x77 if the pixels were
  // read from the tag again.
  EXPECT_EQ(b->row(1)[7], 0x77);
}

TEST(BitmapCharacterTest, LockedPixelsStayAndRecordsReleaseTheirPixels) {
  // The system heap's block count before the scope; finding it unchanged afterwards shows the
  // movie, its decoded bitmaps and the removed character gave back what they allocated.
  const int64_t blocksBefore = systemBlocksInUse();
  {
    Bytes tags = opaqueLossless(1);
    testbytes::append(tags, opaqueLossless(2));
    // A shape tag with an empty body gives a character that is not a bitmap.
    testbytes::append(tags, bitmapTag(T_SHAPE, 3, {}));
    BitmapMovie m(tags);
    EXPECT_EQ(characterBitmap(m.character(3)), nullptr);  // not a bitmap
    Bitmap* locked = makeBitmapReady(m.character(1));
    Bitmap* free = makeBitmapReady(m.character(2));
    locked->lock();
    releaseBitmapPixels(m.character(1));
    EXPECT_TRUE(locked->hasPixels());
    // Only character 2 is released, so the count is 1; character 1 is still locked.
    EXPECT_EQ(releaseUnlockedBitmaps(m.movie), 1);
    EXPECT_TRUE(locked->hasPixels());
    EXPECT_FALSE(free->hasPixels());
    locked->unlock();
    m.movie.dictionary.remove(1);  // T_FREE_CHARACTER of a decoded bitmap
  }
  EXPECT_EQ(systemBlocksInUse(), blocksBefore);
}

TEST(BitmapCharacterTest, MemoryShortJpegPurgesUnlockedBitmapsAndRetriesLater) {
  Bytes tags = opaqueLossless(1);
  testbytes::append(tags, opaqueLossless(2));
  testbytes::append(tags, jpeg2(3));
  BitmapMovie m(tags);
  Bitmap* kept = makeBitmapReady(m.character(1));
  Bitmap* purged = makeBitmapReady(m.character(2));
  kept->lock();
  Character& jpeg = m.character(3);
  ASSERT_NE(characterBitmap(jpeg), nullptr);
  {
    // While this scope lives, the system heap refuses allocations.
    SystemHeapFailureScope refuse(0);
    // The failed decode purges unlocked bitmap 2 but leaves locked bitmap 1, as the checks below
    // show.
    EXPECT_EQ(makeBitmapReady(jpeg), nullptr);
  }
  EXPECT_TRUE(kept->hasPixels());
  EXPECT_FALSE(purged->hasPixels());
  // A memory shortage does not mark the character as refused, so the retry after the scope
  // succeeds.
  EXPECT_FALSE(bitmapRefused(jpeg));
  EXPECT_NE(makeBitmapReady(jpeg), nullptr);
  kept->unlock();
}

TEST(BitmapCharacterTest, UnusableDataIsRefusedOnceWithoutPurging) {
  Bytes tags = opaqueLossless(1);
  // JPEG data that does not decode.
  testbytes::append(tags, bitmapTag(T_JPEG2, 2, Bytes{0xFF, 0xD8, 0x00, 0x13, 0x77}));
  // A size above the allocation ceiling.
  testbytes::append(tags, bitmapTag(T_LOSSLESS2, 3, losslessBody(5, 65535, 65535, Bytes(64, 0))));
  BitmapMovie m(tags);
  Bitmap* other = makeBitmapReady(m.character(1));
  for (uint16_t id : {2, 3}) {
    EXPECT_EQ(makeBitmapReady(m.character(id)), nullptr) << id;
    EXPECT_TRUE(bitmapRefused(m.character(id))) << id;
    // Once refused, the character keeps returning null.
    EXPECT_EQ(makeBitmapReady(m.character(id)), nullptr) << id;
  }
  // Unlike the memory shortage, refused data purges no other bitmap and requests no quit.
  EXPECT_TRUE(other->hasPixels());
  EXPECT_FALSE(m.movie.quitRequested);
}

TEST(BitmapCharacterTest, JpegBitsNeedTheMoviesFirstTables) {
  const JpegImage image = flatImage(8, 8, 10, 200, 30);
  // The same image is encoded as a table-less image and as a tables-only stream that must come
  // from T_JPEG_TABLES.
  const Bytes image1 = encodeJpeg(image, JpegPart::ImageWithoutTables);
  const Bytes tables = encodeJpeg(image, JpegPart::TablesOnly);
  {
    BitmapMovie without(bitmapTag(T_JPEG_BITS, 1, image1));
    EXPECT_EQ(makeBitmapReady(without.character(1)), nullptr);
  }
  Bytes tags = testbytes::tag(T_JPEG_TABLES, tables, true);
  testbytes::append(tags, testbytes::tag(T_JPEG_TABLES, Bytes{0xFF, 0xD8, 0xFF, 0xD9}));  // ignored
  testbytes::append(tags, bitmapTag(T_JPEG_BITS, 1, image1));
  BitmapMovie with(tags);
  const Bitmap* b = makeBitmapReady(with.character(1));
  ASSERT_NE(b, nullptr);
  // Pixels are stored blue, green, red, alpha, so byte 4 * 3 + 1 is the green channel of pixel 3.
  EXPECT_NEAR(b->row(3)[4 * 3 + 1], 200, 4);
}

TEST(BitmapCharacterTest, JpegWithAlphaPlaneFromItsTag) {
  const Bytes stream = encodeJpeg(flatImage(8, 8, 200, 100, 50));
  Bytes body;
  // A T_JPEG3 body is a 32-bit JPEG length, the JPEG stream, then a zlib plane with one alpha byte
  // per pixel, here all 80.
  testbytes::u32(body, uint32_t(stream.size()));
  testbytes::append(body, stream);
  testbytes::append(body, deflateBytes(Bytes(64, 80)));
  BitmapMovie m(bitmapTag(T_JPEG3, 4, body));
  const Bitmap* b = makeBitmapReady(m.character(4));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->hasTransparency);
  const uint8_t* p = b->row(7) + 4 * 7;
  // Green 100 and red 200 are held to the alpha 80; blue 50 is already below it.
  EXPECT_EQ(p[1], 80);
  EXPECT_EQ(p[2], 80);
  EXPECT_EQ(p[3], 80);

  // A length past the tag end is cut there: the image still decodes and
  // the missing alpha plane leaves it opaque.
  Bytes overlong = body;
  overlong[3] = 0x7F;
  BitmapMovie cut(bitmapTag(T_JPEG3, 4, overlong));
  const Bitmap* c = makeBitmapReady(cut.character(4));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->row(0)[3], 255);
}

TEST(BitmapCharacterTest, CorruptTagHeaderAtTheKeptPositionRequestsQuit) {
  BitmapMovie m(opaqueLossless(1));
  Character& c = m.character(1);
  // c.data is where the character's tag starts in the movie buffer, so the header is read again
  // when the bitmap decodes.
  m.movie.buffer[c.data + 5] |= 0x80;  // long length with its top bit set
  EXPECT_EQ(makeBitmapReady(c), nullptr);
  EXPECT_TRUE(m.movie.quitRequested);
}

}  // namespace
}  // namespace lumora
