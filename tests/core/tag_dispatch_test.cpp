/*
 * Tests tag-header parsing and the per-tag dispatcher of a loaded movie. readTagHeader is checked
 * against a table of complete, incomplete and corrupt headers. doTag is driven through a Fixture
 * that builds a movie from tag bytes and pushes it, whole or short by one byte, into a Movie whose
 * host and control handler are one Recorder. The recorder turns each callback into a string, so
 * tests compare the exact order of tags reaching the handler under each playback mode. The
 * definition tests read back the dictionary entries and the buffer offsets the definitions left
 * behind.
 */
#include "core/movie/tag_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movie/definition_tags.h"
#include "core/movie/movie.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "tests/core/movie_bytes.h"

namespace lumora {
namespace {

using namespace testbytes;

// One readTagHeader expectation: expected is the tag code on success or
// kTagIncomplete/kTagCorrupt, tagEnd is checked only on success, and an available count below the
// byte count simulates a stream that has only partly arrived.
struct HeaderCase {
  const char* name;
  Bytes bytes;
  int32_t available;  // -1: all
  int32_t limit;
  int expected;
  int32_t tagEnd;
  TagHeaderFault fault;
};

TEST(TagHeaderTest, ShortLongIncompleteAndCorruptHeaders) {
  Bytes longFive;
  // Low six bits of 0x3F select the long form: a 32-bit length follows the two-byte header, so
  // this tag ends at 2 + 4 + 5 = 11.
  u16(longFive, T_SHAPE << 6 | 0x3F);
  u32(longFive, 5);
  longFive.resize(11, 0);
  Bytes topBit;
  u16(topBit, T_SHAPE << 6 | 0x3F);
  // A long length with its top bit set is rejected as corrupt rather than read as a huge size.
  u32(topBit, 0x80000000u);
  // Incomplete means the bytes may still come (available 1, 4 or 10 of 11). Corrupt means they
  // cannot: the movie ends at 10 bytes, or a limit of 10 or 1 cuts off the tag or even its header.
  const HeaderCase cases[] = {
      {"short form", tag(T_SHAPE, Bytes(3, 1)), -1, StreamCursor::kNoLimit, T_SHAPE, 5, TagHeaderFault::None},
      {"long form of length 5", longFive, -1, StreamCursor::kNoLimit, T_SHAPE, 11, TagHeaderFault::None},
      {"long length 0x80000000", topBit, -1, StreamCursor::kNoLimit, kTagCorrupt, 0,
       TagHeaderFault::LongLengthTopBit},
      {"half a header", tag(T_SHOW_FRAME), 1, StreamCursor::kNoLimit, kTagIncomplete, 0, TagHeaderFault::None},
      {"long length not yet here", longFive, 4, StreamCursor::kNoLimit, kTagIncomplete, 0, TagHeaderFault::None},
      {"body not yet here", longFive, 10, StreamCursor::kNoLimit, kTagIncomplete, 0, TagHeaderFault::None},
      {"body past the movie", Bytes(longFive.begin(), longFive.end() - 1), -1, StreamCursor::kNoLimit,
       kTagCorrupt, 0, TagHeaderFault::PastMovieEnd},
      {"body past the limit", longFive, -1, 10, kTagCorrupt, 0, TagHeaderFault::BeyondLimit},
      {"header at the limit", longFive, -1, 1, kTagCorrupt, 0, TagHeaderFault::BeyondLimit},
  };
  for (const auto& c : cases) {
    StreamCursor cursor(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    cursor.limit = c.limit;
    TagHeaderInfo info;
    const int available = c.available < 0 ? static_cast<int>(c.bytes.size()) : c.available;
    EXPECT_EQ(readTagHeader(cursor, available, &info), c.expected) << c.name;
    EXPECT_EQ(info.fault, c.fault) << c.name;
    // On either failure the cursor is expected back at the tag start, so the same header can be
    // read again once more bytes arrive.
    if (c.expected >= 0) {
      EXPECT_EQ(cursor.tagEnd, c.tagEnd) << c.name;
      EXPECT_EQ(cursor.tagCode, c.expected) << c.name;
    } else {
      EXPECT_EQ(cursor.position, 0) << c.name << ": position back at the tag start";
    }
  }
}

// Plays both the movie host and the control-tag handler and logs each call as text. Every handler
// returns 0 through note, so dispatch carries on after each one.
struct Recorder : MovieHost, ControlTagHandler {
  std::vector<std::string> calls;
  void requestQuit(Movie&) override { calls.push_back("quit"); }
  void setBackground(Movie&, Rgba c, int priority) override {
    calls.push_back("background " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                    std::to_string(c.blue) + "," + std::to_string(c.alpha) + " p" + std::to_string(priority));
  }
  void beginImport(Movie&, const char* url, int32_t) override { calls.push_back(std::string("import ") + url); }
  int place(Timeline&, TagCode code) override { return note("place", code); }
  int remove(Timeline&, TagCode code) override { return note("remove", code); }
  int doAction(Timeline&) override { return note("action", T_DO_ACTION); }
  int startSound(Timeline&) override { return note("sound", T_START_SOUND); }
  int streamBlock(Timeline&) override { return note("block", T_STREAM_BLOCK); }
  int frameLabel(Timeline& t) override {
    // The label is read in place, as a NUL-terminated string at labelPosition inside the cursor's
    // data.
    calls.push_back(std::string("label ") + reinterpret_cast<const char*>(t.cursor.data + t.labelPosition));
    return 0;
  }
  int note(const char* what, int code) {
    calls.push_back(std::string(what) + " " + std::to_string(code));
    return 0;
  }
};

// A loaded movie whose timeline plays `tags`, with the recorder installed.
struct Fixture {
  // complete = false drops the file's last byte, leaving the final tag unfinished.
  explicit Fixture(const Bytes& tags, bool complete = true) {
    file = movie(MovieLayout(), tags);
    m.host = &recorder;
    m.controlHandler = &recorder;
    m.pushData(file.data(), complete ? file.size() : file.size() - 1);
  }
  // doTag until it stops returning 0; the last result.
  int run() {
    int r;
    while ((r = doTag(m)) == kDoTagDone) {
    }
    return r;
  }
  Bytes file;
  Recorder recorder;
  Movie m;
};

// Two doTag calls consume T_SHAPE and T_SHAPE2. The second reuses id 1 and is ignored, so the
// bounds stay 1..4. After T_FREE_CHARACTER, T_SHAPE3 may redefine id 1 and the dictionary still
// holds one entry. One T_SHOW_FRAME leaves currentFrame at 0, and an ended movie keeps answering
// kDoTagEnded.
TEST(DoTagTest, FirstDefinitionWinsAndFreeCharacterAllowsANewOne) {
  Bytes tags;
  append(tags, tag(T_SHAPE, idBody(1, rect({1, 2, 3, 4}, 8))));
  append(tags, tag(T_SHAPE2, idBody(1, rect({5, 6, 7, 8}, 8))));
  append(tags, tag(T_SHOW_FRAME));
  append(tags, tag(T_FREE_CHARACTER, idBody(1)));
  append(tags, tag(T_SHAPE3, idBody(1, rect({9, 10, 11, 12}, 8))));
  append(tags, tag(T_END));
  Fixture f(tags);
  ASSERT_EQ(doTag(f.m), kDoTagDone);
  ASSERT_EQ(doTag(f.m), kDoTagDone);
  const Character* first = f.m.dictionary.find(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->tagCode, T_SHAPE);
  EXPECT_EQ(first->bounds.xmin, 1);
  EXPECT_EQ(first->bounds.ymax, 4);
  EXPECT_EQ(f.run(), kDoTagEnded);
  const Character* again = f.m.dictionary.find(1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->tagCode, T_SHAPE3);
  EXPECT_EQ(f.m.dictionary.count(), 1);
  EXPECT_EQ(f.m.currentFrame, 0);
  EXPECT_TRUE(f.m.ended);
  EXPECT_EQ(doTag(f.m), kDoTagEnded);
}

// Attachments aimed at a shape (id 1) or at an undefined id (9) are dropped without creating an
// entry. For the button, the second T_BUTTON_SOUND and the second T_BUTTON_CXFORM are ignored, so
// the stored offsets point at 0xBB and 0xDD. The first T_BUTTON2 body byte, 1, becomes
// trackAsMenu.
TEST(DoTagTest, ButtonAttachmentsOnlyReachButtonsAndTheFirstOneWins) {
  Bytes tags;
  append(tags, tag(T_SHAPE, idBody(1, rect({}, 0))));
  append(tags, tag(T_BUTTON2, idBody(2, {1, 0, 0})));
  append(tags, tag(T_BUTTON_SOUND, idBody(1, {0xAA})));   // a shape
  append(tags, tag(T_BUTTON_CXFORM, idBody(9, {0xAA})));  // undefined
  append(tags, tag(T_BUTTON_SOUND, idBody(2, {0xBB})));
  append(tags, tag(T_BUTTON_SOUND, idBody(2, {0xCC})));
  append(tags, tag(T_BUTTON_CXFORM, idBody(2, {0xDD})));
  append(tags, tag(T_BUTTON_CXFORM, idBody(2, {0xEE})));
  append(tags, tag(T_END));
  Fixture f(tags);
  EXPECT_EQ(f.run(), kDoTagEnded);
  const Character* shape = f.m.dictionary.find(1);
  EXPECT_EQ(shape->buttonSoundData, 0);
  EXPECT_EQ(f.m.dictionary.find(9), nullptr);
  const Character* button = f.m.dictionary.find(2);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->trackAsMenu, 1);
  EXPECT_EQ(f.m.buffer[button->buttonSoundData], 0xBB);
  EXPECT_EQ(f.m.buffer[button->buttonCxformData], 0xDD);
}

TEST(DoTagTest, DefinitionTimeFields) {
  Bytes nested = tag(T_SHOW_FRAME);
  append(nested, tag(T_SHOW_FRAME));
  append(nested, tag(T_END));
  const Bytes sprite = spriteBody(5, 2, nested);
  Bytes sound = {0x2F};  // format 2: seek samples follow
  // After the format byte come the sample count 1000 and the seek samples 576, then one byte of
  // sound data, hence soundDataLength 1.
  u32(sound, 1000);
  u16(sound, 576);
  sound.push_back(0x11);
  // Format byte 0x40 is not accepted, so id 8 never enters the dictionary.
  Bytes badSound = {0x40};
  u32(badSound, 1);
  Bytes limits;
  u16(limits, 100);
  u16(limits, 30);
  // The second T_SCRIPT_LIMITS overrides the first: recursion 200, and a timeout of 5 seconds
  // stored as 5000 ms.
  Bytes laterLimits;
  u16(laterLimits, 200);
  u16(laterLimits, 5);
  Bytes video;
  // Width 160 and height 120 come back multiplied by 20 (3200 and 2400); the final byte 2 becomes
  // videoCodec.
  for (uint32_t v : {3u, 160u, 120u}) u16(video, v);
  video.push_back(1);
  video.push_back(2);
  Bytes morph = rect({1, 2, 3, 4}, 8);
  append(morph, rect({5, 6, 7, 8}, 8));

  Bytes tags;
  append(tags, tag(T_SPRITE, sprite));
  append(tags, tag(T_JPEG2, idBody(6, {0xFF, 0xD8}), true));
  // Offset of the short-header bitmap within tags, checked below against startPosition plus this
  // value.
  const size_t shortBitmapAt = tags.size();
  append(tags, tag(T_LOSSLESS, idBody(12, {3, 1, 0})));
  append(tags, tag(T_SOUND, idBody(7, sound)));
  append(tags, tag(T_SOUND, idBody(8, badSound)));
  append(tags, tag(T_SCRIPT_LIMITS, limits));
  append(tags, tag(T_SCRIPT_LIMITS, laterLimits));
  append(tags, tag(T_VIDEO_STREAM, idBody(10, video)));
  append(tags, tag(T_MORPH, idBody(11, morph)));
  // Of the two T_JPEG_TABLES tags only the first is kept, so jpegTablesData points at 0x01.
  append(tags, tag(T_JPEG_TABLES, {0x01}));
  append(tags, tag(T_JPEG_TABLES, {0x02}));
  // Export list with count 2: id 5 named clip, then id 7 whose name runs off the end of the tag
  // and is skipped, leaving one export.
  append(tags, tag(T_EXPORT, [] {
           Bytes b;
           u16(b, 2);
           u16(b, 5);
           for (char ch : std::string("clip")) b.push_back(static_cast<uint8_t>(ch));
           b.push_back(0);
           u16(b, 7);
           b.push_back('x');  // name without NUL inside the tag: skipped
           return b;
         }()));
  append(tags, tag(T_END));
  Fixture f(tags);
  EXPECT_EQ(f.run(), kDoTagEnded);

  const Character* s = f.m.dictionary.find(5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, CharacterKind::Sprite);
  EXPECT_EQ(s->spriteFrameCount, 2);
  // The nested list is three two-byte headers, so 6 bytes, and data points at the first of them.
  EXPECT_EQ(s->spriteListLength, 6);
  EXPECT_EQ(f.m.buffer[s->data], T_SHOW_FRAME << 6);
  EXPECT_STREQ(s->exportName, "clip");

  // A bitmap's data points at its own tag header, not at its body. With a 6-byte long header and a
  // 2-byte id, the first body byte 0xFF sits at data + 8.
  const Character* bitmap = f.m.dictionary.find(6);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->kind, CharacterKind::Bitmap);
  EXPECT_EQ(f.m.buffer[bitmap->data], 0x3F | (T_JPEG2 << 6 & 0xFF));  // its own long header
  EXPECT_EQ(f.m.buffer[bitmap->data + 8], 0xFF);                    // = position after id - 8

  // A bitmap written with the short header still finds its own header.
  const Character* shortBitmap = f.m.dictionary.find(12);
  ASSERT_NE(shortBitmap, nullptr);
  EXPECT_EQ(shortBitmap->data, f.m.startPosition + static_cast<int32_t>(shortBitmapAt));

  const Character* snd = f.m.dictionary.find(7);
  ASSERT_NE(snd, nullptr);
  EXPECT_EQ(snd->sampleCount, 1000u);
  EXPECT_EQ(snd->seekSamples, 576);
  EXPECT_EQ(snd->soundDataLength, 1);
  EXPECT_EQ(f.m.dictionary.find(8), nullptr);  // unknown sound format

  EXPECT_EQ(f.m.maxRecursion, 200);
  EXPECT_EQ(f.m.scriptTimeoutMs, 5000);
  const Character* v = f.m.dictionary.find(10);
  EXPECT_EQ(v->videoWidth, 3200);
  EXPECT_EQ(v->videoHeight, 2400);
  EXPECT_EQ(v->videoCodec, 2);
  const Character* morphChar = f.m.dictionary.find(11);
  EXPECT_EQ(morphChar->bounds.xmin, 1);
  EXPECT_EQ(morphChar->morphEndBounds.ymax, 8);
  EXPECT_EQ(f.m.buffer[f.m.jpegTablesData], 0x01);
  ASSERT_EQ(f.m.exports.size(), 1u);
}

// Without a T_END inside the sprite body, the nested list has no end. doTag reports corruption,
// requests quit through the host, and does not define the sprite.
TEST(DoTagTest, SpriteWithoutEndIsCorrupt) {
  Fixture f(tag(T_SPRITE, spriteBody(5, 1, tag(T_SHOW_FRAME))));
  EXPECT_EQ(doTag(f.m), kDoTagCorrupt);
  EXPECT_TRUE(f.m.quitRequested);
  EXPECT_EQ(f.m.dictionary.find(5), nullptr);
  EXPECT_EQ(f.recorder.calls, std::vector<std::string>{"quit"});
}

// Each mode replays the same tags. T_PROTECT and the unknown code 200 never reach the handler.
// Seeking drops actions, sounds and stream blocks; read-ahead drops only sounds and stream blocks.
// An import source passes no control tags at all, and its frame counter stays at -1. Background
// {1,2,3} arrives with alpha 255 and priority 1.
TEST(DoTagTest, ControlTagsReachTheHandlerUnlessSkipped) {
  Bytes tags;
  append(tags, tag(T_BACKGROUND, {1, 2, 3}));
  append(tags, tag(T_FRAME_LABEL, {'o', 'n', 'e', 0}));
  append(tags, tag(T_PLACE2, {0x02}));
  append(tags, tag(T_DO_ACTION, {0}));
  append(tags, tag(T_START_SOUND, {1, 0}));
  append(tags, tag(T_STREAM_BLOCK, {1}));
  append(tags, tag(T_REMOVE2, {1, 0}));
  append(tags, tag(T_PROTECT));
  append(tags, tag(200, {1, 2}));
  append(tags, tag(T_SHOW_FRAME));
  append(tags, tag(T_END));

  struct Mode {
    const char* name;
    bool seeking, readAhead, importSource;
    std::vector<std::string> calls;
  };
  const Mode modes[] = {
      {"playing", false, false, false,
       {"background 1,2,3,255 p1", "label one", "place 26", "action 12", "sound 15", "block 19", "remove 28"}},
      {"seeking", true, false, false, {"background 1,2,3,255 p1", "label one", "place 26", "remove 28"}},
      {"read-ahead", false, true, false,
       {"background 1,2,3,255 p1", "label one", "place 26", "action 12", "remove 28"}},
      {"import source", false, false, true, {}},
  };
  for (const auto& mode : modes) {
    Fixture f(tags);
    f.m.seeking = mode.seeking;
    f.m.streamReadAhead = mode.readAhead;
    f.m.isImportSource = mode.importSource;
    EXPECT_EQ(f.run(), kDoTagEnded) << mode.name;
    EXPECT_EQ(f.recorder.calls, mode.calls) << mode.name;
    EXPECT_EQ(f.m.currentFrame, mode.importSource ? -1 : 0) << mode.name;
  }
}

TEST(DoTagTest, WaitsAtAnIncompleteTagAndForAPendingImport) {
  Bytes tags = tag(T_SHOW_FRAME);
  append(tags, tag(T_DO_ACTION, Bytes(10, 0)));
  append(tags, tag(T_END));
  // Dropping the last byte splits the T_END header, so the third doTag waits without moving the
  // cursor.
  Fixture truncated(tags, false);
  EXPECT_EQ(doTag(truncated.m), kDoTagDone);
  EXPECT_EQ(doTag(truncated.m), kDoTagDone);
  const int32_t atEnd = truncated.m.cursor.position;
  EXPECT_EQ(doTag(truncated.m), kDoTagWaiting);
  EXPECT_EQ(truncated.m.cursor.position, atEnd);

  Fixture importing(tags);
  // A pending import makes doTag wait before it reads any tag.
  importing.m.importWaiting = true;
  EXPECT_EQ(doTag(importing.m), kDoTagWaiting);
}

// 0xFFFFFFFF has its top bit set, so the second tag is corrupt, and the fault reason quotes the
// length in hex.
TEST(DoTagTest, CorruptLongLengthRequestsQuit) {
  Bytes tags = tag(T_SHOW_FRAME);
  u16(tags, T_DO_ACTION << 6 | 0x3F);
  u32(tags, 0xFFFFFFFFu);
  Fixture f(tags);
  EXPECT_EQ(doTag(f.m), kDoTagDone);
  EXPECT_EQ(doTag(f.m), kDoTagCorrupt);
  EXPECT_TRUE(f.m.quitRequested);
  EXPECT_EQ(f.m.fault.offset, 23);
  EXPECT_NE(f.m.fault.reason.find("0xFFFFFFFF"), std::string::npos) << f.m.fault.reason;
}

// The NUL-terminated URL is copied to importUrl and handed to the host's beginImport.
TEST(DoTagTest, ImportIsRecordedForTheLoader) {
  Bytes body = {'a', '.', 'q', 'm', 'v', 0};
  u16(body, 0);
  Fixture f(tag(T_IMPORT, body));
  EXPECT_EQ(doTag(f.m), kDoTagDone);
  EXPECT_STREQ(f.m.importUrl, "a.qmv");
  EXPECT_EQ(f.recorder.calls, std::vector<std::string>{"import a.qmv"});
}

}  // namespace
}  // namespace lumora
