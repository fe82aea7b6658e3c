// Golden movies, one per tag family: the expected bytes were worked out by
// hand from the field tables of each tag, independently of the writers.
#include <zlib.h>

#include "tests/tools/kit_test_util.h"

namespace lumora::kit::test {
namespace {

// Every golden movie below starts with "size 1 1" (rectangle 0..20 twips in
// 6-bit fields: 00110 000000 010100 000000 010100) and rate 12.
std::vector<uint8_t> goldenMovie(int version, int frames, const std::string& tagsHex) {
  std::vector<uint8_t> body = fromHex("30 0A 00 A0  00 0C");
  body.push_back(static_cast<uint8_t>(frames));
  body.push_back(0);
  std::vector<uint8_t> tags = fromHex(tagsHex + " 00 00");  // T_END
  body.insert(body.end(), tags.begin(), tags.end());
  std::vector<uint8_t> movie = {'Q', 'M', 'U', static_cast<uint8_t>(version)};
  uint32_t length = static_cast<uint32_t>(8 + body.size());
  for (int i = 0; i < 4; ++i) movie.push_back(static_cast<uint8_t>(length >> (8 * i)));
  movie.insert(movie.end(), body.begin(), body.end());
  return movie;
}

struct GoldenCase {
  const char* family;
  int version;
  const char* source;  // after the version, size and rate lines
  int frames;
  const char* tags;    // expected tags before the closing T_END
};

const GoldenCase kGolden[] = {
    {"container and background", 7,
     "background #FF8000\nshow_frame\n", 1,
     "43 02 FF 80 00"  // code 9, length 3, red green blue
     " 40 00"},        // T_SHOW_FRAME
    {"shape", 7,
     "shape 1 {\n"
     "  bounds 0 100 0 100\n"
     "  fillstyle solid #FF0000\n"
     "  linestyle 20 #00FF00\n"
     "  change move=10,20 fill1=1 line=1\n"
     "  line 30 0\n"
     "  line 0 -30\n"
     "  line 5 5\n"
     "  curve 10 0 0 10\n"
     "}\n",
     0,
     "A0 00"                          // code 2, length 32
     " 01 00"                         // id
     " 40 03 20 03 20"                // 01000, 0, 100, 0, 100 in 8 bits
     " 01 00 FF 00 00"                // one solid fill
     " 01 14 00 00 FF 00"             // one line style, width 20
     " 11"                            // index widths 1 and 1
     // 0 01101 | 00110 001010 010100 | 1 | 1       style change, move to (10, 20)
     // 1 1 0100 0 0 011110                        horizontal 30
     // 1 1 0100 0 1 100010                        vertical -30
     // 1 1 0010 1 0101 0101                       general 5, 5
     // 1 0 0011 01010 00000 00000 01010           curve
     // 0 00000                                    end
     " 34 C5 29 E8 3D A3 16 55 58 D4 00 28 00"},
    {"morph", 7,
     "morph 9 {\n"
     "  bounds 0 10 0 10\n"
     "  endbounds 0 20 0 20\n"
     "  fillstyle solid #FF000080 #00FF00FF\n"
     "  linestyle 10 20 #000000FF #FFFFFFFF\n"
     "  change move=0,0 fill0=1 line=1\n"
     "  line 10 0\n"
     "  end {\n"
     "    change move=0,0\n"
     "    line 20 0\n"
     "  }\n"
     "}\n",
     0,
     "AF 0B"                          // code 46, length 47
     " 09 00 28 14 05 00 30 0A 00 A0" // id, start and end bounds, each byte-aligned
     " 1C 00 00 00"                   // end records 28 bytes after this field
     " 01 00 FF 00 00 80 00 FF 00 FF" // solid fill, start and end colors
     " 01 0A 00 14 00 00 00 00 FF FF FF FF FF"
     " 11 2C 1E 62 80"                // widths; 0 01011 00000 1 1; 1 1 0011 0 0 01010; end
     " 11 04 1A 0A 00"},              // widths; 0 00001 00000; 1 1 0100 0 0 010100; end
    {"place and remove, version 5", 5,
     "place 1 1 translate=20,40 mul=128,256,0\n"
     "place2 2 move id=3 matrix cxform ratio=7 name=\"a\" clipdepth=9 {\n"
     "  on load enterFrame {\n"
     "  }\n"
     "}\n"
     "remove 1 1\n"
     "remove2 2\n",
     0,
     "0C 01 01 00 01 00"
     " 0E 51 40"             // 0 0 00111 0010100 0101000
     " 68 80 40 00 00"       // 0 1 1010 0010000000 0100000000 0000000000
     " 9A 06 FF 02 00 03 00" // code 26, length 26; every flag
     " 00 00 07 00 61 00 09 00"
     " 00 00 03 00"          // reserved, all events (16 bits up to version 5)
     " 03 00 01 00 00 00 00" // load|enterFrame, length 1, A_END
     " 00 00"                // end of records
     " 44 01 01 00 01 00"    // T_REMOVE
     " 02 07 02 00"},        // T_REMOVE2
    {"clip actions, version 6", 6,
     "place2 3 id=4 {\n"
     "  on keyPress key=65 {\n"
     "  }\n"
     "  on construct {\n"
     "  }\n"
     "}\n",
     0,
     "A2 06 82 03 00 04 00"
     " 00 00 00 00 06 00"             // reserved, all events in 32 bits
     " 00 00 02 00 02 00 00 00 41 00" // keyPress, length 2 with the key code
     " 00 00 04 00 01 00 00 00 00"    // construct
     " 00 00 00 00"},
    {"sprite", 7,
     "sprite 5 {\n"
     "  place2 1 id=1\n"
     "  show_frame\n"
     "}\n",
     0,
     "CF 09 05 00 01 00"     // code 39, length 15; id, one frame
     " 85 06 02 01 00 01 00" // nested T_PLACE2
     " 40 00 00 00"},        // T_SHOW_FRAME, T_END
    {"button", 7,
     "button 7 {\n"
     "  record up over id=1 layer=1\n"
     "  record down hit id=2 layer=2 translate=20,0\n"
     "}\n",
     0,
     "D2 01 07 00"
     " 03 01 00 01 00 00"
     " 0C 02 00 02 00 0C A0 00"  // 0 0 00110 010100 000000
     " 00 00"},                  // end of records, A_END
    {"button2", 7,
     "button2 8 menu {\n"
     "  record up id=1 layer=1 mul=256,256,256,128\n"
     "  on overUpToOverDown key=13 {\n"
     "  }\n"
     "  on overDownToOverUp {\n"
     "  }\n"
     "}\n",
     0,
     "9C 08 08 00 01 0F 00"       // track as menu; conditions 15 bytes after the offset
     " 01 01 00 01 00 00"
     " 69 00 40 10 02 00"         // 0 1 1010 then 256 256 256 128 in 10 bits
     " 00"
     " 05 00 04 1A 00"            // next record 5 bytes on; press, key 13 << 9
     " 00 00 08 00 00"},          // last record: release
    {"gradient and bitmap fills", 7,
     "shape2 1 {\n"
     "  bounds 0 20 0 20\n"
     "  fillstyle radial scale=0.5,0.5 translate=10,10 stops=0:#FF0000,255:#0000FF\n"
     "  fillstyle bitmap 7 clipped nosmooth rotate=1,-1\n"
     "  change fill0=2\n"
     "}\n",
     0,
     "A5 05 01 00 30 0A 00 A0"
     " 02 12"
     " C5 00 00 80 00 15 4A"   // 1 10001 0x8000 0x8000 | 0 | 00101 10 10
     " 02 00 FF 00 00 FF 00 00 FF"
     " 43 07 00"               // clipped, not smoothed, bitmap 7
     " 64 80 00 60 00 00"      // 0 | 1 10010 0x10000 -0x10000 | 00000
     " 00 20"                  // no line styles; index widths 2 and 0
     " 0A 00"},                // 0 00010 10 (fill0 = 2), end
    {"button sounds and color transforms", 7,
     "button_cxform 3 {\n  cxform mul=256,128,128\n  cxform add=40,40,0\n}\n"
     "button_sound 3 {\n"
     "  sound 0\n"
     "  sound 20\n"
     "  sound 20 nomultiple loops=2\n"
     "  sound 20 stop in=100 out=44100 envelope=0:32768:0\n"
     "}\n",
     0,
     "CB 05 03 00"
     " 69 00 20 08 00"   // 0 1 1010 256 128 128
     " 9D 42 80 00"      // 1 0 0111 40 40 0
     " 60 04 03 00"
     " 00 00"            // slot 0: none, no start record
     " 14 00 00"         // slot 1: sound 20, flags 0
     " 14 00 14 02 00"   // no multiple, loop count 2
     " 14 00 2B 64 00 00 00 44 AC 00 00 01 00 00 00 00 00 80 00 00"},
    {"export, import and other control tags", 7,
     "export 1 \"a\" 2 \"bc\"\n"
     "import \"lib.qmv\" 3 \"x\"\n"
     "init_action 5 {\n}\n"
     "script_limits 256 15\n"
     "tab_index 1 2\n"
     "frame_label \"go\"\n"
     "free_character 4\n"
     "do_action {\n}\n",
     0,
     "0B 0E 02 00 01 00 61 00 02 00 62 63 00"
     " 4E 0E 6C 69 62 2E 71 6D 76 00 01 00 03 00 78 00"
     " C3 0E 05 00 00"
     " 44 10 00 01 0F 00"
     " 84 10 01 00 02 00"
     " C3 0A 67 6F 00"
     " C2 00 04 00"
     " 01 03 00"},
    {"raw tags and bytes", 7,
     "long show_frame\n"
     "raw 0x3FF 01 02\n"
     "raw T_PROTECT\n"
     "bytes 3F 00 00 00 00 80\n",
     1,
     "7F 00 00 00 00 00"
     " C2 FF 01 02"
     " 00 06"
     " 3F 00 00 00 00 80"},
};

TEST(GoldenMovieTest, EachTagFamilyGivesTheWorkedOutBytes) {
  for (const GoldenCase& c : kGolden) {
    std::string text = "version " + std::to_string(c.version) + "\nsize 1 1\nrate 12\n" + c.source;
    std::vector<uint8_t> got = assembleOrFail(text);
    EXPECT_EQ(toHex(got), toHex(goldenMovie(c.version, c.frames, c.tags))) << c.family;
  }
}

TEST(GoldenMovieTest, CompressedMovieKeepsTheUncompressedLengthAndBody) {
  std::string body = "background #FF8000\nshow_frame\n";
  std::vector<uint8_t> plain = assembleOrFail("version 7\nsize 1 1\nrate 12\n" + body);
  std::vector<uint8_t> packed = assembleOrFail("version 7\nsize 1 1\nrate 12\ncompress\n" + body);
  ASSERT_GT(packed.size(), 8u);
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "QMZ");
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 3, packed.begin() + 8),
            std::vector<uint8_t>(plain.begin() + 3, plain.begin() + 8));
  std::vector<uint8_t> inflated(plain.size() - 8);
  uLongf size = inflated.size();
  ASSERT_EQ(uncompress(inflated.data(), &size, packed.data() + 8, packed.size() - 8), Z_OK);
  EXPECT_EQ(inflated, std::vector<uint8_t>(plain.begin() + 8, plain.end()));
}

TEST(GoldenMovieTest, HeaderFieldsComeFromTheSource) {
  std::vector<uint8_t> movie = assembleOrFail(
      "version 5\nrect -20 11000 0 8000\nrate 29.97\nframecount 3\nfilelength 99\n");
  // 01111 then -20, 11000, 0, 8000 in 15 bits; 29.97 * 256 = 7672.3 -> 0x1DF8.
  EXPECT_EQ(toHex(movie), toHex(fromHex("51 4D 55 05 63 00 00 00"
                                        " 7F FE C5 5F 00 00 0F A0 00"
                                        " F8 1D 03 00 00 00")));
}

}  // namespace
}  // namespace lumora::kit::test
