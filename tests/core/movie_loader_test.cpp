// The loader's own pieces: what the first bytes of a load are, the movie
// made around an image, and a movie whose actions wait while its import is
// on its way (a fetcher that delivers when the test says).
#include <gtest/gtest.h>

#include <cstring>

#include "core/movie/image_movie.h"
#include "core/movie/load_content.h"
#include "tests/core/movie_bytes.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

using namespace testbytes;

// Start of image, a comment segment, then a baseline frame header.
Bytes jpegHead(uint16_t width, uint16_t height) {
  return Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xC0, 0x00, 0x11, 0x08,
               uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 0x03, 1, 0x22, 0, 2, 0x11,
               1, 3, 0x11, 1};
}

TEST(LoadContentTest, FirstBytesDecide) {
  struct Case {
    const char* bytes;
    size_t count;
    bool complete;
    LoadContent expected;
  } cases[] = {
      {"QMU\x07", 4, false, LoadContent::Movie}, {"qmz", 3, false, LoadContent::Movie},
      {"<?xml", 5, false, LoadContent::Movie},   {"\xFF\xD8\xFF", 3, false, LoadContent::Image},
      {"QM", 2, false, LoadContent::Unknown},    {"QM", 2, true, LoadContent::Unrecognised},
      {"GIF89a", 6, false, LoadContent::Unrecognised}, {"QMX", 3, false, LoadContent::Unrecognised},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recognizeContent(reinterpret_cast<const uint8_t*>(c.bytes), c.count, c.complete), c.expected)
        << c.bytes;
  }
}

TEST(ImageMovieTest, SizeFromTheFrameHeader) {
  int32_t w = 0, h = 0;
  Bytes head = jpegHead(640, 480);
  ASSERT_TRUE(jpegPixelSize(head.data(), head.size(), &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // Cut inside the frame header, scan data first, or no marker at all.
  EXPECT_FALSE(jpegPixelSize(head.data(), 14, &w, &h));
  Bytes scanFirst{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC0};
  EXPECT_FALSE(jpegPixelSize(scanFirst.data(), scanFirst.size(), &w, &h));
  Bytes junk{0xFF, 0xD8, 0x12, 0x34};
  EXPECT_FALSE(jpegPixelSize(junk.data(), junk.size(), &w, &h));
}

// A wide image gives a frame limited to 2880 pixels, a one-frame movie the
// container reads whole, and a shape of the image's full size.
TEST(ImageMovieTest, WrappedMovieLimitsItsFrame) {
  Bytes head = jpegHead(4000, 100);
  for (uint8_t version : {uint8_t(6), uint8_t(7)}) {
    Bytes file = wrapImageInMovie(head.data(), head.size(), version);
    ASSERT_FALSE(file.empty());
    Movie movie;
    movie.pushData(file.data(), file.size());
    ASSERT_EQ(movie.status, Movie::kStatusOk) << movie.fault.reason;
    EXPECT_TRUE(movie.allBytesPresent());
    EXPECT_EQ(movie.version, version);
    EXPECT_EQ(movie.frameWidthPixels(), 2880);
    EXPECT_EQ(movie.frameHeightPixels(), 100);
    EXPECT_EQ(movie.frameCount, 1);
  }
  EXPECT_TRUE(wrapImageInMovie(head.data(), 10, 7).empty());
}

// Hands the transfer over only when deliver() is called.
struct DeferredFetcher : UrlFetcher {
  StreamSink* sink = nullptr;
  std::string url;
  bool fetch(const std::string& u, const std::string& base, StreamSink& s) override {
    url = u;
    sink = &s;
    return true;
  }
  std::string resolve(const std::string& u, const std::string& base) override { return u; }
  void deliver(const Bytes* bytes) {
    StreamSink* s = sink;
    sink = nullptr;
    if (!bytes) {
      s->streamFailed();
      return;
    }
    s->streamStarted();
    s->streamLength(int64_t(bytes->size()));
    s->streamData(bytes->data(), bytes->size());
    s->streamComplete();
  }
};

Bytes importTag(const char* url) {
  Bytes body(url, url + std::strlen(url) + 1);
  u16(body, 1);
  u16(body, 9);
  const char name[] = "thing";
  body.insert(body.end(), name, name + sizeof name);
  return tag(T_IMPORT, body);
}

// Frame 0 queues list 1 before the import tag; list 2 and frame 1 follow.
// Nothing of the importer runs until the source has arrived (or failed),
// then everything runs in order.
TEST(MovieLoaderTest, ActionsWaitForThePendingImport) {
  for (bool sourceArrives : {true, false}) {
    MovieLayout layout;
    layout.frames = 2;
    Bytes importer = movie(layout, cat(doAction(1), importTag("lib.qmv"), doAction(2), showFrame(),
                                       doAction(3), showFrame(), endTag()));
    Bytes library = movie(layout, cat(shapeTag(4), tag(T_EXPORT, cat(Bytes{1, 0, 4, 0}, Bytes{'t', 'h', 'i', 'n', 'g', 0})),
                                      showFrame(), endTag()));
    testing::TestHost host;
    testing::RecordingScripts scripts;
    Player player(&host);
    player.setScriptBinding(&scripts);
    DeferredFetcher fetcher;
    player.loader().setFetcher(&fetcher);
    player.pushData(player.level0(), importer.data(), importer.size());
    player.endOfData(player.level0());
    ASSERT_EQ(fetcher.url, "lib.qmv");
    EXPECT_TRUE(player.level0().importWaiting);
    player.runActions();
    EXPECT_EQ(scripts.take(), "");
    host.now += 200;
    player.tick(true);
    EXPECT_EQ(scripts.take(), "");
    fetcher.deliver(sourceArrives ? &library : nullptr);
    EXPECT_FALSE(player.level0().importWaiting);
    player.runActions();
    EXPECT_EQ(scripts.take(), "a1") << sourceArrives;
    host.now += 200;
    player.tick(true);
    EXPECT_EQ(scripts.take(), "a2");
    EXPECT_EQ(player.level0().dictionary.find(9) != nullptr, sourceArrives);
  }
}

struct RecordingObserver : LoadObserver {
  std::string heard;
  void loadStarted(Instance*) override { heard += "start "; }
  void loadComplete(Instance*) override { heard += "complete "; }
  void loadError(Instance*, const char* error) override { heard += std::string("error:") + error + " "; }
};

// A level loaded again while its first load is still arriving: the first
// transfer ends as failed and its late bytes reach nothing.
TEST(MovieLoaderTest, ReloadingALevelFailsTheTransferStillFeedingIt) {
  testing::PlayerRig rig(movie(MovieLayout{}, cat(showFrame(), endTag())));
  DeferredFetcher first, second;
  auto observer = std::make_shared<RecordingObserver>();
  rig.player.loader().setFetcher(&first);
  rig.player.loader().loadIntoLevel(2, "a.qmv", "", observer);
  rig.player.loader().setFetcher(&second);
  Movie* level2 = rig.player.loader().loadIntoLevel(2, "b.qmv", "");
  EXPECT_EQ(observer->heard, "error:URLNotFound ");
  const Bytes late = movie(MovieLayout{}, cat(showFrame(), endTag()));
  first.deliver(&late);
  EXPECT_EQ(observer->heard, "error:URLNotFound ");
  ASSERT_EQ(rig.player.findLevel(2), level2);
  EXPECT_EQ(level2->bytesPresent, 0);
}

struct RecordingVariables : VariablesConsumer {
  std::string text;
  Instance* target = nullptr;
  void variablesLoaded(Instance& t, const std::vector<uint8_t>& bytes, int version) override {
    target = &t;
    text.assign(bytes.begin(), bytes.end());
  }
};

// The whole text reaches the consumer once, with the clip it is for.
TEST(MovieLoaderTest, VariablesGoToTheirConsumerWhole) {
  testing::PlayerRig rig(movie(MovieLayout{}, cat(showFrame(), endTag())));
  DeferredFetcher fetcher;
  RecordingVariables variables;
  rig.player.loader().setFetcher(&fetcher);
  rig.player.loader().setVariablesConsumer(&variables);
  LoadRequest request;
  request.url = "vars.txt";
  request.target = "_level0";
  request.kind = LoadKind::Variables;
  rig.player.loader().queueRequest(request);
  rig.player.processRequests();
  const Bytes text{'a', '=', '1'};
  fetcher.deliver(&text);
  EXPECT_EQ(variables.text, "a=1");
  EXPECT_EQ(variables.target, rig.level());
  rig.player.loader().setVariablesConsumer(nullptr);
}

// Until the first bytes replace it, the placeholder in the clip's place
// reports the transfer's counts; the load's end leaves nothing to report.
TEST(MovieLoaderTest, APlaceholderReportsItsTransfersCounts) {
  Place2 clip;
  clip.id = 2;
  clip.name = "c";
  testing::PlayerRig rig(movie(MovieLayout{}, cat(spriteTag(2, 1, cat(showFrame(), endTag())), place2(clip),
                                                  showFrame(), endTag())));
  DeferredFetcher fetcher;
  rig.player.loader().setFetcher(&fetcher);
  ASSERT_NE(rig.at(1), nullptr);
  rig.player.loader().loadIntoClip(*rig.at(1), "c.qmv", "");
  Instance* placeholder = rig.at(1);
  ASSERT_NE(placeholder, nullptr);
  int64_t loaded = 1, total = 1;
  ASSERT_TRUE(rig.player.loader().clipLoadProgress(*placeholder, loaded, total));
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(total, -1);
  fetcher.sink->streamStarted();
  fetcher.sink->streamLength(1234);
  ASSERT_TRUE(rig.player.loader().clipLoadProgress(*placeholder, loaded, total));
  EXPECT_EQ(total, 1234);
  fetcher.sink->streamFailed();
  EXPECT_FALSE(rig.player.loader().clipLoadProgress(*placeholder, loaded, total));
}

}  // namespace
}  // namespace lumora
