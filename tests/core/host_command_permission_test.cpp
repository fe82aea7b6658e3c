// Who may send host commands and open scripting-scheme URLs.
#include <gtest/gtest.h>

#include "core/player/host_command_permission.h"

namespace lumora {
namespace {

// SameDomain rows show that the host compares without regard to case, that the scheme must match
// (http against https fails), that file URLs match each other whatever the path, and that http
// against file fails.
TEST(HostCommandPermissionTest, Table) {
  using P = HostCommandPermission;
  struct Case {
    P permission;
    const char* caller;
    const char* level0;
    bool allowed;
  } cases[] = {
      {P::Always, "http://evil.example/x.qmv", "file:///movie.qmv", true},
      {P::Never, "file:///movie.qmv", "file:///movie.qmv", false},
      {P::SameDomain, "file:///a/other.qmv", "file:///b/movie.qmv", true},
      {P::SameDomain, "http://Site.example/a.qmv", "http://site.example/b/c.qmv", true},
      {P::SameDomain, "http://other.example/a.qmv", "http://site.example/b.qmv", false},
      {P::SameDomain, "http://site.example/a.qmv", "https://site.example/b.qmv", false},
      {P::SameDomain, "https://site.example/a.qmv", "https://site.example/b.qmv", true},
      {P::SameDomain, "http://site.example/a.qmv", "file:///b.qmv", false},
  };
  for (const Case& c : cases) {
    // The streamed values name the failing row, which EXPECT_EQ alone would not show inside a
    // loop.
    EXPECT_EQ(hostCommandAllowed(c.permission, c.caller, c.level0), c.allowed)
        << int(c.permission) << " " << c.caller << " " << c.level0;
  }
}

// Scheme matching ignores case, and only the part before the colon counts: a scripting word later
// in the path or a string without a colon is not a match.
TEST(HostCommandPermissionTest, ScriptingSchemes) {
  EXPECT_TRUE(isScriptingSchemeUrl("javascript:alert(1)"));
  EXPECT_TRUE(isScriptingSchemeUrl("VBScript:x"));
  EXPECT_TRUE(isScriptingSchemeUrl("script:x"));
  EXPECT_FALSE(isScriptingSchemeUrl("cript:x"));  // too short a scheme
  EXPECT_FALSE(isScriptingSchemeUrl("http://host/script"));
  EXPECT_FALSE(isScriptingSchemeUrl("noscheme"));
}

}  // namespace
}  // namespace lumora
