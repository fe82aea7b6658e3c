/*
 * Tests how a Movie loads a file that arrives in pieces. pushData appends bytes and reads the
 * header once enough bytes are present, checkStart reports progress, and doTag later replays the
 * loaded tags into the dictionary. The tests check that block size never changes the result, how
 * framesLoaded grows, and what happens when a stream is cut short or runs long. They also cover
 * bad headers with their status codes, reset, and the calls a Movie makes to its MovieHost.
 */
#include "core/movie/movie.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "format/tag_codes.h"
#include "core/movie/tag_dispatch.h"
#include "tests/core/movie_bytes.h"

namespace lumora {
namespace {

using namespace testbytes;

// Three frames: definitions (one bitmap with a long header), a sprite with
// two frames of its own, and tags long enough to span many pushes.
Bytes sampleTags() {
  // The character ids 1 to 4 are checked by name elsewhere in this file. Id 4 is defined only
  // after the second frame, so a cut-off third frame must leave it undefined.
  Bytes tags;
  append(tags, tag(T_BACKGROUND, {0x10, 0x20, 0x30}));
  Bytes shape = rect({-20, 20, -40, 40}, 8);
  // Seventy filler bytes make the shape body long, so a push of 7 or 1024 bytes can end inside it.
  shape.resize(shape.size() + 70, 0x5A);
  append(tags, tag(T_SHAPE, idBody(1, shape)));
  // The trailing true gives this bitmap the long header the comment above describes, even though
  // its body is short.
  append(tags, tag(T_LOSSLESS, idBody(2, Bytes(30, 7)), true));
  append(tags, tag(T_SHOW_FRAME));
  // The sprite's own tags hold two frames and their own end tag, matching the frame count of 2
  // passed to spriteBody.
  Bytes nested = tag(T_SHOW_FRAME);
  append(nested, tag(T_SHOW_FRAME));
  append(nested, tag(T_END));
  append(tags, tag(T_SPRITE, spriteBody(3, 2, nested)));
  // A 200-byte action body spans about 29 pushes when the block size is 7.
  append(tags, tag(T_DO_ACTION, Bytes(200, 0x01)));
  append(tags, tag(T_SHOW_FRAME));
  append(tags, tag(T_SHAPE2, idBody(4, rect({0, 1, 0, 1}, 2))));
  append(tags, tag(T_SHOW_FRAME));
  append(tags, tag(T_END));
  return tags;
}

Bytes sampleMovie(bool compressed) {
  MovieLayout layout;
  // Three matches the three top-level show-frame tags appended above.
  layout.frames = 3;
  layout.compressed = compressed;
  return movie(layout, sampleTags());
}

// Everything a load leaves behind, in comparable form.
struct LoadResult {
  // One entry is recorded after each push, so byte-by-byte loading gives one entry per file byte.
  std::vector<std::pair<int32_t, int32_t>> progress;  // (bytes present, frames loaded) per push
  Bytes buffer;
  int32_t framesLoaded = 0;
  std::string dictionary;
};

// Runs doTag until it stops returning kDoTagDone, so every tag that arrived is applied. It then
// keys each character by id in a std::map, which makes the text independent of forEach order. The
// text starts with the final doTag result and the current frame.
std::string describeDictionary(Movie& m) {
  int result;
  while ((result = doTag(m)) == kDoTagDone) {
  }
  std::map<int, std::string> byId;
  m.dictionary.forEach([&](const Character& c) {
    byId[c.id] = std::to_string(static_cast<int>(c.kind)) + "/" + std::to_string(c.tagCode) + "@" +
                 std::to_string(c.data) + " " + std::to_string(c.bounds.xmin) + "," +
                 std::to_string(c.bounds.ymax) + " f" + std::to_string(c.spriteFrameCount) + " l" +
                 std::to_string(c.spriteListLength);
  });
  std::string out = "end " + std::to_string(result) + " frame " + std::to_string(m.currentFrame) + ";";
  for (auto& [id, text] : byId) out += std::to_string(id) + "=" + text + ";";
  return out;
}

// The last push holds the remainder. For example, a 100-byte file in blocks of 7 gives fourteen
// pushes of 7 and one of 2.
LoadResult loadInBlocks(const Bytes& file, size_t block) {
  Movie m;
  LoadResult r;
  for (size_t at = 0; at < file.size(); at += block) {
    const size_t n = std::min(block, file.size() - at);
    m.pushData(file.data() + at, n);
    // checkStart runs after every push, as a player would call it, so host calls and progress
    // match real loading.
    m.checkStart();
    r.progress.push_back({m.bytesPresent, m.framesLoaded});
  }
  EXPECT_EQ(m.status, 0);
  // The copy takes one byte past fileLength, which holds the NUL that follows the stream.
  r.buffer.assign(m.buffer, m.buffer + m.fileLength + 1);
  r.framesLoaded = m.framesLoaded;
  // describeDictionary consumes tags through doTag, so it runs after the buffer and frame count
  // are copied.
  r.dictionary = describeDictionary(m);
  return r;
}

class BlockSizeTest : public ::testing::TestWithParam<bool> {};

// The byte-by-byte load is the reference. framesAt maps each byte count it reached to the frames
// loaded at that point.
TEST_P(BlockSizeTest, AnyBlockSizeGivesTheSameMovie) {
  const Bytes file = sampleMovie(GetParam());
  const LoadResult byByte = loadInBlocks(file, 1);
  std::map<int32_t, int32_t> framesAt;
  for (auto [present, frames] : byByte.progress) framesAt[present] = frames;
  EXPECT_EQ(byByte.framesLoaded, Movie::kAllFramesLoaded);
  // Character 3 is the sprite, and the check confirms its kind and tag code are recorded.
  EXPECT_NE(byByte.dictionary.find("3=6/39"), std::string::npos) << byByte.dictionary;

  // Block size 7 cuts tags mid-body, 1024 is larger than most tags, and file.size() delivers
  // everything in one push.
  for (size_t block : {size_t{7}, size_t{1024}, file.size()}) {
    const LoadResult r = loadInBlocks(file, block);
    EXPECT_EQ(r.buffer, byByte.buffer) << block;
    EXPECT_EQ(r.framesLoaded, byByte.framesLoaded) << block;
    EXPECT_EQ(r.dictionary, byByte.dictionary) << block;
    for (auto [present, frames] : r.progress) {
      // Each byte count a larger block reaches must also have been reached byte by byte, and with
      // the same frame count.
      ASSERT_TRUE(framesAt.count(present)) << block << " " << present;
      EXPECT_EQ(frames, framesAt[present]) << "block " << block << " at " << present;
    }
  }
}

// The bool parameter is passed as sampleMovie's compressed flag.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, BlockSizeTest, ::testing::Bool());

TEST(MovieTest, StoredStreamReadsUncompressedMagic) {
  const LoadResult r = loadInBlocks(sampleMovie(true), 1024);
  const Bytes plain = sampleMovie(false);
  // Without its trailing NUL, the buffer of the compressed file equals the plain file byte for
  // byte, so the stored stream is held decompressed with the plain magic.
  EXPECT_EQ(Bytes(r.buffer.begin(), r.buffer.end() - 1), plain);
  EXPECT_EQ(r.buffer.back(), 0);
}

// The header needs 8 file-header bytes, a 9-byte rectangle, a 2-byte rate and a 2-byte frame
// count, which is 21 bytes. Twenty bytes must leave it unread.
TEST(MovieTest, HeaderIsReadAt21BytesNotAt20) {
  const Bytes file = sampleMovie(false);  // 15-bit rectangle fields: 9 bytes
  Movie m;
  m.pushData(file.data(), 20);
  EXPECT_FALSE(m.headerRead);
  m.pushData(file.data() + 20, 1);
  ASSERT_TRUE(m.headerRead);
  EXPECT_EQ(m.frameRect.xmax, 11000);
  EXPECT_EQ(m.frameRect.ymax, 8000);
  // 11000 divided by 20 is 550, and 8000 divided by 20 is 400.
  EXPECT_EQ(m.frameWidthPixels(), 550);
  EXPECT_EQ(m.frameHeightPixels(), 400);
  EXPECT_EQ(m.frameRate, 0x000C0000);
  // A rate of 12 frames a second gives 1000 / 12 = 83 milliseconds, truncated.
  EXPECT_EQ(m.frameDelay, 83);
  EXPECT_EQ(m.frameCount, 3);
  EXPECT_EQ(m.startPosition, 21);
  EXPECT_EQ(m.currentFrame, -1);
}

TEST(MovieTest, WideRectangleWaitsForTheBytesItNeeds) {
  MovieLayout layout;
  layout.rectBits = 31;  // 5 + 124 bits: 17 bytes, header complete at 29
  const Bytes file = movie(layout, tag(T_END));
  Movie m;
  // One byte short of the 29 the wide rectangle needs.
  m.pushData(file.data(), 28);
  EXPECT_FALSE(m.headerRead);
  m.pushData(file.data() + 28, 1);
  ASSERT_TRUE(m.headerRead);
  EXPECT_EQ(m.frameRect.ymax, 8000);
}

// framesLoaded is the index of the last complete frame, so it reads -1 before any frame has
// finished.
TEST(MovieTest, FramesLoadedCountsCompleteFramesThenJumpsTo16000) {
  const Bytes file = sampleMovie(false);
  Movie m;
  std::vector<int32_t> seen;
  for (uint8_t byte : file) {
    m.pushData(&byte, 1);
    if (seen.empty() || seen.back() != m.framesLoaded) seen.push_back(m.framesLoaded);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{-1, 0, 1, 2, Movie::kAllFramesLoaded}));
}

TEST(MovieTest, CompressedStreamThatEndsEarlyNeverCompletes) {
  Bytes file = sampleMovie(true);
  // Dropping 12 bytes leaves the declared length unreachable.
  file.resize(file.size() - 12);
  Movie m;
  m.pushData(file.data(), file.size());
  m.checkStart();
  // A short stream is a wait, not an error: status stays 0 while bytesPresent stays under
  // fileLength.
  EXPECT_EQ(m.status, 0);
  EXPECT_LT(m.bytesPresent, m.fileLength);
  EXPECT_NE(m.framesLoaded, Movie::kAllFramesLoaded);
  EXPECT_GE(m.framesLoaded, 1);
}

// Once the file or transfer has ended, a movie cut short is complete with
// the frames that arrived: nothing waits for more, its list ends after its
// last complete frame (the frame cut off runs none of its tags), and its
// frame count is those frames.
TEST(MovieTest, ASourceThatEndsShortCompletesWithTheFramesThatArrived) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
    Bytes file = sampleMovie(compressed);
    file.resize(file.size() - 12);
    Movie m;
    m.pushData(file.data(), file.size());
    // framesLoaded is an index, so adding one gives the number of frames that arrived.
    const int32_t arrived = m.framesLoaded + 1;
    ASSERT_GE(arrived, 1);
    // The cut must fall inside the frames for the test to mean anything: at least one frame
    // arrived and not all three.
    ASSERT_LT(arrived, 3);
    m.endSource();
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.framesLoaded, Movie::kAllFramesLoaded);
    EXPECT_EQ(m.frameCount, arrived);
    int result;
    while ((result = doTag(m)) == kDoTagDone) {
    }
    EXPECT_EQ(result, kDoTagEnded);
    EXPECT_EQ(m.currentFrame, arrived - 1);
    // Character 4 belongs to the third frame, which was cut off, so it is never defined.
    EXPECT_EQ(m.dictionary.findOwn(4), nullptr);
  }
}

// Bytes past the declared length are counted in surplusBytes but never stored, and they do not
// stop loading from completing.
TEST(MovieTest, BytesAfterTheDeclaredLengthAreDropped) {
  Bytes file = sampleMovie(false);
  const Bytes exact = file;
  file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  Movie m;
  m.pushData(file.data(), file.size());
  EXPECT_EQ(m.bytesPresent, static_cast<int32_t>(exact.size()));
  EXPECT_EQ(m.surplusBytes, 4);
  EXPECT_EQ(m.buffer[exact.size()], 0);  // the extra byte stays the NUL after the stream
  EXPECT_EQ(m.framesLoaded, Movie::kAllFramesLoaded);
}

struct BadHeaderCase {
  const char* name;
  Bytes header;
  int32_t status;
};

// Each bad header fails as soon as its 8 bytes arrive. No buffer is allocated and fault.reason is
// filled in. Any later pushes are ignored, so bytesPresent stays 0.
TEST(MovieTest, BadFileHeadersFailWithTheirStatus) {
  const BadHeaderCase cases[] = {
      {"lowercase magic", {'Q', 'M', 'u', 7, 30, 0, 0, 0}, Movie::kStatusInvalid},
      {"other magic", {'X', 'M', 'U', 7, 30, 0, 0, 0}, Movie::kStatusInvalid},
      {"length below 8", {'Q', 'M', 'U', 7, 7, 0, 0, 0}, Movie::kStatusInvalid},
      {"length 2^31", {'Q', 'M', 'U', 7, 0, 0, 0, 0x80}, Movie::kStatusInvalid},
      {"length 2^32-1", {'Q', 'M', 'Z', 7, 0xFF, 0xFF, 0xFF, 0xFF}, Movie::kStatusInvalid},
      {"above the ceiling", {'Q', 'M', 'Z', 7, 1, 0, 0, 0x20}, Movie::kStatusOutOfMemory},
      {"2^31-1", {'Q', 'M', 'U', 7, 0xFF, 0xFF, 0xFF, 0x7F}, Movie::kStatusOutOfMemory},
  };
  for (const auto& c : cases) {
    Movie m;
    m.pushData(c.header.data(), c.header.size());
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_EQ(m.buffer, nullptr) << c.name;
    EXPECT_FALSE(m.fault.reason.empty()) << c.name;
    const Bytes more(64, 0);
    m.pushData(more.data(), more.size());
    EXPECT_EQ(m.bytesPresent, 0) << c.name;
  }
}

TEST(MovieTest, CeilingIsASetting) {
  const Bytes file = sampleMovie(false);
  MovieSettings small;
  // The ceiling is inclusive: a file one byte over it is refused, and a file exactly at it loads.
  small.maxMovieBytes = static_cast<uint32_t>(file.size()) - 1;
  Movie refused(small);
  refused.pushData(file.data(), file.size());
  EXPECT_EQ(refused.status, Movie::kStatusOutOfMemory);
  small.maxMovieBytes = static_cast<uint32_t>(file.size());
  Movie accepted(small);
  accepted.pushData(file.data(), file.size());
  EXPECT_EQ(accepted.status, 0);
}

TEST(MovieTest, ShortHeaderWaitsAndTooShortMovieIsInvalid) {
  const Bytes file = sampleMovie(false);
  Movie waiting;
  waiting.pushData(file.data(), 7);
  EXPECT_EQ(waiting.status, 0);
  // Fewer than 8 bytes leave the file length unknown, so fileLength stays -1 and no status is set.
  EXPECT_EQ(waiting.fileLength, -1);

  // This header declares a 12-byte file, fewer than the 21 bytes a header needs, so it is invalid
  // rather than waiting.
  const Bytes tiny = {'Q', 'M', 'U', 7, 12, 0, 0, 0, 0x50, 0, 0, 0};
  Movie m;
  m.pushData(tiny.data(), tiny.size());
  EXPECT_EQ(m.status, Movie::kStatusInvalid);
  EXPECT_FALSE(m.headerRead);
}

TEST(MovieTest, CorruptTagDuringTheScanRequestsQuit) {
  Bytes tags = tag(T_SHOW_FRAME);
  // 0x3F in the low six bits selects the long form, whose 32-bit length follows on the next line.
  u16(tags, T_SHAPE << 6 | 0x3F);
  u32(tags, 0x80000000u);
  MovieLayout layout;
  Bytes file = movie(layout, tags);
  // Padding the file and raising the declared length keeps loading unfinished, so the frame scan
  // reaches the bad tag during the push rather than later during play.
  file.resize(file.size() + 100, 0);  // more declared bytes still to come
  file[4] = static_cast<uint8_t>(file.size() + 50);
  Movie m;
  m.pushData(file.data(), file.size());
  EXPECT_TRUE(m.quitRequested);
  // Tags start at 21, and the 2-byte show-frame tag fills 21 and 22, so the bad header sits at 23.
  EXPECT_EQ(m.fault.offset, 23);
  // The frame before the bad tag was complete, so framesLoaded stays at 0.
  EXPECT_EQ(m.framesLoaded, 0);
}

// reset must clear everything the load built up but keep level, depth and the movie self-link.
// Loading the same file again must then give the same buffer as a fresh Movie.
TEST(MovieTest, ResetEmptiesTheMovieButKeepsItsPlayerLinks) {
  const Bytes file = sampleMovie(true);
  Movie m;
  m.level = 2;
  m.depth = 2;
  m.pushData(file.data(), file.size());
  while (doTag(m) == kDoTagDone) {
  }
  m.reset();
  EXPECT_EQ(m.buffer, nullptr);
  EXPECT_EQ(m.fileLength, -1);
  EXPECT_EQ(m.framesLoaded, -1);
  EXPECT_FALSE(m.headerRead);
  EXPECT_FALSE(m.ended);
  EXPECT_EQ(m.currentFrame, -1);
  EXPECT_EQ(m.dictionary.count(), 0);
  EXPECT_EQ(m.movie, &m);
  EXPECT_EQ(m.level, 2);
  EXPECT_EQ(m.depth, 2);
  // With no buffer, doTag reports waiting instead of replaying anything.
  EXPECT_EQ(doTag(m), kDoTagWaiting);
  const LoadResult again = loadInBlocks(file, 1024);
  m.pushData(file.data(), file.size());
  EXPECT_EQ(m.framesLoaded, Movie::kAllFramesLoaded);
  EXPECT_EQ(Bytes(m.buffer, m.buffer + m.fileLength + 1), again.buffer);
}

// Turns each host call into a string so the tests can compare sequences of calls.
struct RecordingHost : MovieHost {
  std::vector<std::string> calls;
  void requestQuit(Movie&) override { calls.push_back("quit"); }
  void resizeToMovie(Movie&, int32_t w, int32_t h) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void startPlayer(Movie& m) override { calls.push_back("start " + std::to_string(m.framesLoaded)); }
  void fireClipEvent(Movie&, uint32_t event) override { calls.push_back("event " + std::to_string(event)); }
};

TEST(MovieTest, LoaderEventsReachTheHost) {
  const Bytes file = sampleMovie(false);
  RecordingHost level0Host;
  Movie level0;
  level0.host = &level0Host;
  // The first push of 40 bytes holds the header, which is enough for the resize call and the first
  // start call.
  level0.pushData(file.data(), 40);
  level0.checkStart();
  level0.pushData(file.data() + 40, file.size() - 40);
  level0.checkStart();
  // A level-0 movie resizes to its frame size once the header is read. start is called first with
  // framesLoaded at -1 and again when loading completes.
  EXPECT_EQ(level0Host.calls, (std::vector<std::string>{"resize 550x400", "start -1", "start 16000"}));

  RecordingHost otherHost;
  Movie other;
  // Only level 0 resizes the host, so a movie at level 3 reports its progress through clip events
  // instead.
  other.level = 3;
  other.host = &otherHost;
  for (uint8_t byte : file) {
    other.pushData(&byte, 1);
    other.checkStart();
  }
  int loads = 0, datas = 0;
  for (auto& call : otherHost.calls) {
    // The check expects event code 1 exactly once and event code 256 three times.
    loads += call == "event 1";
    datas += call == "event 256";
    EXPECT_NE(call.rfind("resize", 0), 0u) << "only level 0 resizes";
  }
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(datas, 3);  // the last frame arrives with the last byte: complete, no scan
}

}  // namespace
}  // namespace lumora
