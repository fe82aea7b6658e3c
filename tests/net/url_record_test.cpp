// URL records: kinds, hosts, ports and paths, the canonical form of user
// locations, and relative resolution against network and file bases.
#include "net/url_record.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(UrlRecordTest, ParsesEveryKind) {
  URLRecord r = parseURL("http://example.com:8080/a/b.qmv?x=1");
  EXPECT_EQ(r.kind, UrlKind::Http);
  EXPECT_EQ(r.host, "example.com");
  EXPECT_EQ(r.port, 8080);
  // The path keeps the query string; a port that is not written reads back as -1 and a missing
  // path as empty, and the scheme is matched whatever its letter case.
  EXPECT_EQ(r.path, "/a/b.qmv?x=1");
  EXPECT_EQ(parseURL("HTTPS://h").kind, UrlKind::Http);
  EXPECT_EQ(parseURL("https://h").path, "");
  EXPECT_EQ(parseURL("ftp://h/f").kind, UrlKind::Ftp);
  EXPECT_EQ(parseURL("rtmp://h/app").port, -1);
  // File paths are percent-decoded, a | after the drive letter becomes a colon, and a broken
  // escape at the end is dropped.
  EXPECT_EQ(parseURL("file:///tmp/a%20b.qmv").path, "/tmp/a b.qmv");
  EXPECT_EQ(parseURL("file:///C|/x/y.qmv").path, "C:/x/y.qmv");
  EXPECT_EQ(parseURL("file:///tmp/bad%2").path, "/tmp/bad");
  // Five slashes name a host share: a host name gives NetworkFile, while a numeric address stays a
  // plain File, and a .MFP extension in capitals still gives a PackagedFile.
  EXPECT_EQ(parseURL("file://///server.example.com/share/a.qmv").kind, UrlKind::NetworkFile);
  EXPECT_EQ(parseURL("file://///server.example.com/share/a.qmv").host, "server.example.com");
  EXPECT_EQ(parseURL("file://///192.168.1.2/share/a.qmv").kind, UrlKind::File);
  EXPECT_EQ(parseURL("file:///tmp/pack.MFP").kind, UrlKind::PackagedFile);
  EXPECT_EQ(parseURL("mailto:x", UrlKind::Http).kind, UrlKind::Http);
}

TEST(UrlRecordTest, MakesCanonicalLocations) {
  EXPECT_EQ(makeURL("http://h/x"), "http://h/x");
  EXPECT_EQ(makeURL("example"), "http://example");
  EXPECT_EQ(makeURL("/tmp/a b.qmv"), "file:///tmp/a%20b.qmv");
  EXPECT_EQ(parseURL(makeURL("/tmp/a b.qmv")).path, "/tmp/a b.qmv");
  EXPECT_EQ(makeURL("C:\\Movies\\a b.qmv"), "file:///C:\\Movies\\a%20b.qmv");
}

struct ResolveCase {
  const char* base;
  const char* text;
  const char* resolved;
};

class UrlResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(UrlResolve, FollowsTheBase) {
  const ResolveCase& c = GetParam();
  URLRecord base = parseURL(c.base);
  EXPECT_EQ(resolveURL(c.text, &base).text, c.resolved);
}

// ../ climbs no higher than the root, the base's query is dropped, a port in the base is kept, a
// leading / against a file base gives a file URL, and a backslash share path comes back unchanged.
const ResolveCase kResolveCases[] = {
    {"http://h/dir/page.qmv?x=1", "img/a.jpg", "http://h/dir/img/a.jpg"},
    {"http://h/dir/page.qmv?x=1", "../b.qmv", "http://h/b.qmv"},
    {"http://h/dir/page.qmv?x=1", "../../../b.qmv", "http://h/b.qmv"},
    {"http://h/dir/page.qmv?x=1", "/c.qmv", "http://h/c.qmv"},
    {"http://h/dir/page.qmv?x=1", "ftp://o/d.qmv", "ftp://o/d.qmv"},
    {"http://h:81", "a.txt", "http://h:81/a.txt"},
    {"file:///tmp/dir/m.qmv", "vars.txt", "file:///tmp/dir/vars.txt"},
    {"file:///tmp/dir/m.qmv", "/etc/x", "file:///etc/x"},
    {"file:///tmp/dir/m.qmv", "\\\\share\\x", "\\\\share\\x"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UrlResolve, ::testing::ValuesIn(kResolveCases));

TEST(UrlRecordTest, FinalUrlsKeepTheRequestedQueryAndLeaveWebArchives) {
  struct {
    const char* requested;
    const char* reported;
    const char* final;
  } cases[] = {
      {"http://h/a?v=2", "http://h/b", "http://h/b?v=2"},
      {"http://h/a?v=2", "http://h/b?w=3", "http://h/b?v=2"},
      {"http://h/a", "http://h/b?w=3", "http://h/b?w=3"},
      {"http://h/a", "mhtml:http://h/page.mht!movie.qmv", "http://h/page.mht"},
      {"http://h/a", "MHTML:http://h/page.mht", "http://h/page.mht"},
      {"http://h/a?q", "mhtml:http://h/p.mht!x", "http://h/p.mht"},
  };
  // A final URL takes the requested query when there is one, replacing any query it had; an mhtml:
  // address, in either letter case, gives the archive's own URL, cut at the ! and without the
  // requested query.
  for (const auto& c : cases) EXPECT_EQ(finalURL(c.requested, c.reported), c.final) << c.reported;
}

TEST(UrlRecordTest, ServerRootEndsBeforeThePath) {
  // serverRoot keeps the scheme, host and port, and gives an empty string for text with no scheme.
  EXPECT_EQ(serverRoot("http://h:81/a/b"), "http://h:81");
  EXPECT_EQ(serverRoot("https://h"), "https://h");
  EXPECT_EQ(serverRoot("file.txt"), "");
}

}  // namespace
}  // namespace lumora
