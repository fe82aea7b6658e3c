// Where a shared object's file goes, and which names, local paths and
// hosts are refused before they can become part of a path.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bindings/shared_object_paths.h"

namespace lumora {
namespace {

// One row: the test name, movie URL, object name, optional local path and the expected file path.
struct PlaceCase {
  const char* name;
  const char* url;
  const char* objectName;
  std::optional<std::string> localPath;
  const char* path;  // "" when refused
};

class SharedObjectPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SharedObjectPlaceTest, JoinsOrRefuses) {
  const PlaceCase& c = GetParam();
  // A refusal (nullopt) is compared as "" against `path`.
  const std::optional<SharedObjectPlace> place = sharedObjectPlace(c.url, c.objectName, c.localPath);
  EXPECT_EQ(place ? place->path : "", c.path);
}

// Row names become test names, so each must be unique and made of letters, digits and underscores.
// The query is dropped, and the file goes under host, movie path and name plus ".sol". A local
// path must be a whole-segment prefix of the movie's folder, and it then replaces that folder.
// File URLs go under "#localhost", and a name's leading slash becomes "#". An address host loses
// its port.
INSTANTIATE_TEST_SUITE_P(
    Places, SharedObjectPlaceTest,
    ::testing::Values(
        PlaceCase{"network_movie", "http://www.example.com/games/m.qmv?x=1", "prefs", std::nullopt,
                  "www.example.com/games/m.qmv/prefs.sol"},
        PlaceCase{"local_path_prefix", "http://www.example.com/games/m.qmv", "prefs", "/games",
                  "www.example.com/games/prefs.sol"},
        PlaceCase{"root_local_path", "http://www.example.com/games/m.qmv", "prefs", "/", "www.example.com/prefs.sol"},
        PlaceCase{"local_path_not_a_prefix", "http://www.example.com/games/m.qmv", "prefs", "/gam", ""},
        PlaceCase{"local_path_elsewhere", "http://www.example.com/games/m.qmv", "prefs", "/other", ""},
        PlaceCase{"local_file", "file:///home/u/m.qmv", "prefs", std::nullopt, "#localhost/home/u/m.qmv/prefs.sol"},
        PlaceCase{"name_with_slash", "http://a.example/m.qmv", "/high/scores", std::nullopt,
                  "a.example/m.qmv/#high/scores.sol"},
        PlaceCase{"parent_inside_the_name_is_the_plain_name", "http://a.example/m.qmv", "x/../y", std::nullopt,
                  "a.example/m.qmv/y.sol"},
        PlaceCase{"space", "http://a.example/m.qmv", "a b", std::nullopt, ""},
        PlaceCase{"each_forbidden_character", "http://a.example/m.qmv", "a~&\\;:\"',<>?#", std::nullopt, ""},
        PlaceCase{"control_byte", "http://a.example/m.qmv", "a\tb", std::nullopt, ""},
        PlaceCase{"two_slashes", "http://a.example/m.qmv", "a//b", std::nullopt, ""},
        PlaceCase{"parent_climbs", "http://a.example/m.qmv", "../../../etc/x", std::nullopt, ""},
        PlaceCase{"local_path_climbs", "http://a.example/m.qmv", "prefs", "/../..", ""},
        PlaceCase{"dot_dot_alone", "http://a.example/m.qmv", "..", std::nullopt, ""},
        PlaceCase{"empty_name", "http://a.example/m.qmv", "", std::nullopt, ""},
        PlaceCase{"host_with_dots_only", "http://../m.qmv", "prefs", std::nullopt, ""},
        PlaceCase{"address_host", "http://127.0.0.1:8080/m.qmv", "prefs", std::nullopt, "127.0.0.1/m.qmv/prefs.sol"},
        PlaceCase{"server_address_is_no_place", "rtmp://a.example/app", "prefs", std::nullopt, ""}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(SharedObjectPlaceTest, HostsAndDomainFolders) {
  // These are accepted: dotted names, inner hyphens, a dotted-quad address, a bracketed address
  // and localhost.
  for (const char* host : {"example.com", "a-b.example.com", "127.0.0.1", "[::1]", "localhost"})
    EXPECT_TRUE(validStorageHost(host)) << host;
  // These are refused: empty hosts, dots at the ends or doubled, a leading hyphen, slashes, '#',
  // bad bracket contents and spaces.
  for (const char* host : {"", "..", "a..b", ".a", "a.", "-a.com", "a/b", "#localhost", "[zz]", "a b"})
    EXPECT_FALSE(validStorageHost(host)) << host;
  // Takes either a URL or a bare host; a file URL maps to "#localhost", and "../x" has no folder.
  EXPECT_EQ(domainFolderOf("http://www.example.com/x.qmv"), "www.example.com");
  EXPECT_EQ(domainFolderOf("www.example.com"), "www.example.com");
  EXPECT_EQ(domainFolderOf("file:///tmp/x.qmv"), "#localhost");
  EXPECT_EQ(domainFolderOf("../x"), std::nullopt);
  // The player's settings sit where no domain's folder can be.
  EXPECT_EQ(settingsObjectPlace("settings").path.rfind("#lumora/", 0), 0u);
}

}  // namespace
}  // namespace lumora
