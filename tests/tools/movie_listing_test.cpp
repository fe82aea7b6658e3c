/*
 * Checks the movie lister against movies built byte by byte. It covers the exact text for a small
 * movie, a body printer plugged in by tag code, a one-line stop reason for each kind of damaged
 * file, and a note for bytes past the declared length. listedMovie builds the shared input. list
 * runs the lister and hands back the status and reason through pointers.
 */
#include "tools/movie_listing.h"

#include <gtest/gtest.h>

#include <sstream>

#include "format/tag_codes.h"
#include "tests/core/movie_bytes.h"

namespace lumora {
namespace {

using namespace testbytes;

// Each tag header here is 2 bytes, so each offset in the expected listing is the previous offset
// plus 2 plus the body length. For example, the sprite at 0x21 with 15 body bytes ends at 0x32,
// and the last T_END at 0x3A ends the 60-byte file.
Bytes listedMovie(bool compressed) {
  Bytes nested = tag(T_PLACE2, {0x02, 1, 0, 1, 0});
  append(nested, tag(T_SHOW_FRAME));
  append(nested, tag(T_END));
  Bytes tags = tag(T_BACKGROUND, {0xFF, 0x80, 0x00});
  append(tags, tag(T_SHAPE, idBody(1, rect({}, 0))));
  append(tags, tag(T_SHOW_FRAME));
  append(tags, tag(T_SPRITE, spriteBody(2, 1, nested)));
  append(tags, tag(T_FRAME_LABEL, {'e', 'n', 'd', 0}));
  append(tags, tag(T_SHOW_FRAME));
  append(tags, tag(T_END));
  MovieLayout layout;
  layout.frames = 2;
  layout.compressed = compressed;
  return movie(layout, tags);
}

std::string list(const Bytes& file, std::string* reason, int* status) {
  std::ostringstream out;
  *status = listMovie(file.data(), file.size(), out, reason);
  return out.str();
}

TEST(MovieListingTest, ListsHeaderAndTagsGroupedByFrameWithSpritesNested) {
  std::string reason;
  int status;
  // The compressed build still lists file length 60 and the same offsets, so the lister reports
  // the declared length and counts offsets in the uncompressed data.
  const std::string text = list(listedMovie(true), &reason, &status);
  EXPECT_EQ(status, kListingOk) << reason;
  // Tags sit under the frame that their T_SHOW_FRAME closes, and the sprite's frames nest two
  // spaces deeper. The top-level T_END after the last frame has no indent.
  EXPECT_EQ(text,
            "magic        QMZ\n"
            "version      7\n"
            "file length  60 bytes\n"
            "frame size   550 x 400 pixels (0, 11000, 0, 8000 twips)\n"
            "frame rate   12.00 fps\n"
            "frame count  2\n"
            "frame 0\n"
            "  0x15 T_BACKGROUND len 3: color #FF8000\n"
            "  0x1A T_SHAPE len 3: id 1\n"
            "  0x1F T_SHOW_FRAME len 0\n"
            "frame 1\n"
            "  0x21 T_SPRITE len 15: id 2, 1 frame\n"
            "    frame 0\n"
            "      0x27 T_PLACE2 len 5\n"
            "      0x2E T_SHOW_FRAME len 0\n"
            "    0x30 T_END len 0\n"
            "  0x32 T_FRAME_LABEL len 4: \"end\"\n"
            "  0x38 T_SHOW_FRAME len 0\n"
            "0x3A T_END len 0\n");
}

// Skips the flags byte 0x02 and reads the next two body bytes, 01 00, as the value 1. tag.depth is
// 1 because the only T_PLACE2 sits inside the sprite.
void printPlaceDepth(ListedTag& tag, std::ostream& out, const std::string&) {
  tag.cursor.readU8();
  out << ": depth " << tag.cursor.readU16() << " at depth " << tag.depth;
}

TEST(MovieListingTest, BodyPrintersPlugInByTagCode) {
  setTagBodyPrinter(T_PLACE2, printPlaceDepth);
  std::string reason;
  int status;
  const std::string text = list(listedMovie(false), &reason, &status);
  // The printer is registered by tag code through a free function, so it is cleared here to keep
  // later tests listing T_PLACE2 without it.
  setTagBodyPrinter(T_PLACE2, nullptr);
  EXPECT_NE(text.find("T_PLACE2 len 5: depth 1 at depth 1\n"), std::string::npos) << text;
}

struct StopCase {
  const char* name;
  Bytes file;
  const char* reason;
};

// Overwrites bytes 4 to 7, the declared file length, least significant byte first, so 60 becomes
// 3C 00 00 00.
Bytes withLength(Bytes file, uint32_t length) {
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return file;
}

TEST(MovieListingTest, StopsWithOneLineSayingWhereAndWhy) {
  const Bytes good = listedMovie(false);
  // After one T_SHOW_FRAME the next header sits at 0x17. The short length 0x3F makes the lister
  // read the 32-bit long length that follows.
  Bytes topBit = movie(MovieLayout(), tag(T_SHOW_FRAME));
  u16(topBit, T_SHAPE << 6 | 0x3F);
  u32(topBit, 0x80000000u);
  // The declared length matches the real size, so the header check passes and the stop comes from
  // the tag.
  topBit = withLength(topBit, static_cast<uint32_t>(topBit.size()));
  Bytes pastEnd = movie(MovieLayout(), tag(T_SHOW_FRAME));
  u16(pastEnd, T_DO_ACTION << 6 | 10);
  pastEnd = withLength(pastEnd, static_cast<uint32_t>(pastEnd.size()));
  Bytes packed = listedMovie(true);
  // Dropping the last 6 compressed bytes ends the zlib stream early.
  packed.resize(packed.size() - 6);
  const StopCase cases[] = {
      {"wrong magic", Bytes{'X', 'Y', 'Z', 7, 30, 0, 0, 0}, "invalid file header at offset 0x0: bad magic \"XYZ\""},
      {"short header", Bytes{'Q', 'M', 'U'}, "truncated at offset 0x3: the file header needs 8 bytes"},
      {"length below 8", withLength(good, 4), "invalid file header at offset 0x4: file length 4"},
      {"declared length huge", withLength(good, 0x7FFFFFF0), "out of memory at offset 0x4: file length 2147483632"},
      {"long length top bit", topBit, "corrupt tag header at offset 0x17: long length 0x80000000"},
      {"tag past the end", pastEnd, "corrupt tag header at offset 0x17: length 0xA runs past the end of the movie"},
      {"data shorter than declared", withLength(good, static_cast<uint32_t>(good.size() + 5)),
       "truncated at offset 0x3C: file is shorter than its declared length (60 of 65 bytes)"},
      {"zlib stream ends early", packed, "truncated at offset"},
      {"movie header cut", Bytes(good.begin(), good.begin() + 12), "invalid file header at offset"},
  };
  for (const auto& c : cases) {
    std::string reason;
    int status;
    list(c.file, &reason, &status);
    EXPECT_EQ(status, kListingStopped) << c.name;
    // rfind at position 0 checks that the reason starts with the expected text, so some cases give
    // only a prefix.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.name << ": " << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name;
  }
}

TEST(MovieListingTest, SurplusBytesAreNotedNotFatal) {
  Bytes file = listedMovie(false);
  // Three bytes past the declared 60 only add a note, and the status stays kListingOk.
  file.insert(file.end(), {1, 2, 3});
  std::string reason;
  int status;
  const std::string text = list(file, &reason, &status);
  EXPECT_EQ(status, kListingOk) << reason;
  EXPECT_NE(text.find("note: 3 bytes after the declared file length ignored"), std::string::npos);
}

}  // namespace
}  // namespace lumora
