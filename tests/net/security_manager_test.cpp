// The sandbox: domain texts, policy files, the administrator file, which
// data fetches are allowed for version-6 and version-7 movies from
// different hosts with and without a policy file, and which cross-movie
// accesses allowDomain opens.
#include "net/security_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "net/security_domain.h"

namespace lumora {
namespace {

TEST(SecurityDomainTest, ExactAndSuperdomainForms) {
  EXPECT_EQ(domainOf("http://www.example.com:8080/a", true), "www.example.com");
  EXPECT_EQ(domainOf("http://www.example.com/a", false), "example.com");
  EXPECT_EQ(domainOf("https://a.b.c.d/", false), "b.c.d");
  EXPECT_EQ(domainOf("http://example.com/", false), "example.com");
  EXPECT_EQ(domainOf("http://10.0.0.1/", false), "10.0.0.1");
  EXPECT_EQ(domainOf("rtmp://h.x.org/app", false), "x.org");
  // A file URL has no domain, even in exact form.
  EXPECT_EQ(domainOf("file:///tmp/a.qmv", true), "");
  EXPECT_TRUE(sameDomain("Example.COM", "example.com"));
  // environmentKey groups movies by origin: local files share one key, version 7 keys by exact
  // host with a separate https: prefix, and version 6 keys by superdomain.
  EXPECT_EQ(environmentKey("file:///a.qmv", 7), "file:");
  EXPECT_EQ(environmentKey("http://www.a.com/x", 7), "exact:www.a.com");
  EXPECT_EQ(environmentKey("https://www.a.com/x", 7), "https:www.a.com");
  EXPECT_EQ(environmentKey("http://www.a.com/x", 6), "super:a.com");
}

// A policy text, whether a policy element should be found in it, and how many allow entries should
// be kept.
struct PolicyCase {
  const char* name;
  const char* text;
  bool found;
  size_t entries;
};

class PolicyParse : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyParse, ReadsEntries) {
  const PolicyCase& c = GetParam();
  PolicyFile p = parsePolicyFile(c.text);
  EXPECT_EQ(p.found, c.found);
  EXPECT_EQ(p.entries.size(), c.entries);
}

// found is true whenever a policy element is present, even when an error makes the file allow
// nothing; only text without that element, or unreadable bytes, gives false.
const PolicyCase kPolicyCases[] = {
    {"two_entries", "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*.a.com\"/>"
                    "<allow-access-from domain=\"b.org\" secure=\"false\"></allow-access-from></cross-domain-policy>",
     true, 2},
    {"invalid_domains_ignored", "<cross-domain-policy><allow-access-from domain=\"a..b\"/><allow-access-from "
                                "domain=\"123\"/><allow-access-from domain=\"1.2.3.4\"/><allow-access-from "
                                "domain=\"1.2.3.456\"/><allow-access-from domain=\"*.\"/></cross-domain-policy>",
     true, 1},
    {"unclosed_entry_allows_nothing", "<cross-domain-policy><allow-access-from domain=\"*\"></cross-domain-policy>",
     true, 0},
    {"unclosed_policy_allows_nothing", "<cross-domain-policy><allow-access-from domain=\"*\"/>", true, 0},
    {"nested_policy_allows_nothing",
     "<cross-domain-policy><cross-domain-policy/><allow-access-from domain=\"*\"/></cross-domain-policy>", true, 0},
    {"syntax_error_allows_nothing", "<cross-domain-policy><allow-access-from domain=\"*\"/><x y></cross-domain-policy>",
     true, 0},
    {"no_policy_element", "<html><body>not found</body></html>", false, 0},
    {"garbage", "\x01\x02\xff", false, 0},
};

// Each generated test takes its name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Files, PolicyParse, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolicyFileTest, WildcardsMatchWholeLabels) {
  // *.a.com admits a.com itself and any host ending in the whole label .a.com, whatever the letter
  // case, but not xa.com, where a.com is only part of a label.
  std::vector<PolicyEntry> entries{{"*.a.com", false}};
  EXPECT_TRUE(policyAllows(entries, "a.com", false));
  EXPECT_TRUE(policyAllows(entries, "x.A.com", false));
  EXPECT_FALSE(policyAllows(entries, "xa.com", false));
  EXPECT_FALSE(policyAllows(entries, "x.a.com", true));  // HTTPS needs secure="false"
  entries.push_back({"b.org", true});
  // With true in the entry's second field, the HTTPS check that failed above passes for b.org.
  EXPECT_TRUE(policyAllows(entries, "b.org", true));
  EXPECT_TRUE(policyAllows({{"*", false}}, "anything", false));
}

TEST(AdministratorFileTest, KeysStandAnywhereAndLaterOnesWin) {
  // Two settings may share a line, and of the two LegacyDomainMatching values here the later 1 is
  // the one kept; comment lines start with #.
  AdministratorSettings s = parseAdministratorFile(
      "# settings\nLocalFileReadDisable = 1\nlegacydomainmatching=0 LegacyDomainMatching=1\n"
      "AutoUpdateVersionUrl = http://u/v\r\nLocalStorageLimit=9\nAVHardwareDisable=TRUE\nAutoUpdateInterval=-5");
  EXPECT_TRUE(s.localFileReadDisable);
  EXPECT_EQ(s.legacyDomainMatching, 1);
  // The CR before the newline is not part of the value.
  EXPECT_EQ(*s.autoUpdateVersionUrl, "http://u/v");
  EXPECT_EQ(s.localStorageLimit, 0);
  // TRUE in capitals is not read as true.
  EXPECT_FALSE(s.avHardwareDisable);  // the words are case-sensitive
  EXPECT_EQ(s.autoUpdateInterval, -5);
}

TEST(AdministratorFileTest, IsReadFromTheConfiguredFolder) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lumora-sysconf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "mms.cfg") << "LegacyDomainMatching=0\n";
  ::setenv("LUMORA_SYSCONFDIR", dir.c_str(), 1);
  EXPECT_EQ(administratorFilePath(), (dir / "mms.cfg").string());
  EXPECT_EQ(readAdministratorFile().legacyDomainMatching, 0);
  ::unsetenv("LUMORA_SYSCONFDIR");
  std::filesystem::remove_all(dir);
}

// ---- data fetches ----

enum Policy { kNoPolicy, kPolicyFails, kPolicyStar, kPolicyOther };
// kAsked means neither yes nor no arrived, but the legacy question was put to the user.
enum Answer { kDenied, kAllowed, kAsked };

struct FetchCase {
  const char* name;
  const char* requester;
  int version;
  const char* target;
  Policy policy;
  int legacy;  // the administrator's LegacyDomainMatching, -1 unset
  Answer answer;
};

// gtest prints a failing parameter through this function, so a failure names its case instead of
// dumping raw bytes.
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

// Counts how often the legacy question is asked and keeps the last answer callback, so a test can
// reply later or leave it unanswered.
class RecordingQuestion final : public LegacyQuestion {
 public:
  void ask(const std::string&, const std::string&, std::function<void(bool)> answer) override {
    ++asked;
    pending = std::move(answer);
  }
  int asked = 0;
  std::function<void(bool)> pending;
};

class DataFetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(DataFetch, FollowsDomainsPoliciesAndTheAdministrator) {
  const FetchCase& c = GetParam();
  AdministratorSettings admin;
  admin.legacyDomainMatching = c.legacy;
  SecurityManager manager(admin);
  RecordingQuestion question;
  manager.setLegacyQuestion(&question);
  std::vector<std::string> requested;
  // The loader only records the URL it was given; nothing is fetched, and the test feeds the reply
  // by hand through policyArrived.
  manager.setPolicyLoader([&](const std::string& root, const std::string& url) { requested.push_back(url); });
  // answer stays -1 until the callback runs, so -1 after the policy step means the check is still
  // waiting.
  int answer = -1;
  manager.checkPermission(c.requester, c.version, c.target, [&](bool allowed) { answer = allowed; });
  // Policy requests queued by checkPermission reach the loader through this call.
  manager.sendPolicyRequests();
  // Only a check that is still waiting and asked for a file gets a reply, and that file must be
  // /crossdomain.xml at the target's server root.
  if (answer < 0 && !requested.empty()) {
    const std::string root = serverRoot(c.target);
    EXPECT_EQ(requested.front(), root + "/crossdomain.xml");
    switch (c.policy) {
      // kNoPolicy loads a page with no policy element, while kPolicyFails reports a failed load
      // with empty text.
      case kNoPolicy: manager.policyArrived(root, true, "<html/>"); break;
      case kPolicyFails: manager.policyArrived(root, false, ""); break;
      case kPolicyStar:
        manager.policyArrived(root, true, "<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>");
        break;
      case kPolicyOther:
        manager.policyArrived(
            root, true, "<cross-domain-policy><allow-access-from domain=\"nobody.net\"/></cross-domain-policy>");
        break;
    }
  }
  // A check that is still waiting counts as kAsked if the question was put, otherwise as kDenied.
  const Answer got = answer == 1 ? kAllowed : answer == 0 ? kDenied : (question.asked ? kAsked : kDenied);
  EXPECT_EQ(got, c.answer);
}

const FetchCase kFetchCases[] = {
    {"same_host_v7", "http://www.a.com/m.qmv", 7, "http://www.a.com/d.txt", kNoPolicy, -1, kAllowed},
    {"other_host_same_superdomain_v7", "http://www.a.com/m.qmv", 7, "http://data.a.com/d.txt", kNoPolicy, 1, kDenied},
    {"other_host_v7_with_policy", "http://www.a.com/m.qmv", 7, "http://data.b.com/d.txt", kPolicyStar, -1, kAllowed},
    {"other_host_v7_policy_names_others", "http://www.a.com/m.qmv", 7, "http://data.b.com/d.txt", kPolicyOther, -1,
     kDenied},
    {"v6_superdomain_legacy_allows", "http://www.a.com/m.qmv", 6, "http://data.a.com/d.txt", kNoPolicy, 1, kAllowed},
    {"v6_superdomain_legacy_denies", "http://www.a.com/m.qmv", 6, "http://data.a.com/d.txt", kPolicyFails, 0, kDenied},
    {"v6_superdomain_user_asked", "http://www.a.com/m.qmv", 6, "http://data.a.com/d.txt", kNoPolicy, -1, kAsked},
    {"v6_other_superdomain", "http://www.a.com/m.qmv", 6, "http://www.b.com/d.txt", kNoPolicy, 1, kDenied},
    {"v6_other_host_with_policy", "http://www.a.com/m.qmv", 6, "http://www.b.com/d.txt", kPolicyStar, 0, kAllowed},
    {"https_from_http_needs_insecure_entry", "http://www.a.com/m.qmv", 7, "https://www.a.com/d.txt", kPolicyStar,
     -1, kDenied},
    {"local_file_reaches_anything", "file:///tmp/m.qmv", 7, "http://www.b.com/d.txt", kNoPolicy, -1, kAllowed},
    {"network_movie_cannot_read_files", "http://www.a.com/m.qmv", 7, "file:///etc/passwd", kNoPolicy, -1, kDenied},
    {"packaged_file_fetches_nothing", "file:///tmp/p.mfp", 7, "http://www.a.com/d.txt", kNoPolicy, -1, kDenied},
};

INSTANTIATE_TEST_SUITE_P(Table, DataFetch, ::testing::ValuesIn(kFetchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecurityManagerTest, TheUsersLegacyAnswerIsRemembered) {
  SecurityManager manager;
  RecordingQuestion question;
  manager.setLegacyQuestion(&question);
  manager.setPolicyLoader([](const std::string&, const std::string&) {});
  int answer = -1;
  manager.checkPermission("http://www.a.com/m.qmv", 6, "http://data.a.com/d.txt", [&](bool ok) { answer = ok; });
  manager.sendPolicyRequests();
  // A failed policy load leaves only the legacy path, which with no administrator setting asks the
  // user.
  manager.policyArrived("http://data.a.com", false, "");
  ASSERT_EQ(question.asked, 1);
  // The yes sent through the kept callback completes the first check.
  question.pending(true);
  EXPECT_EQ(answer, 1);
  answer = -1;
  // A second file on the same host is allowed at once, with no second question and no policy
  // reply.
  manager.checkPermission("http://www.a.com/m.qmv", 6, "http://data.a.com/e.txt", [&](bool ok) { answer = ok; });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(question.asked, 1);
}

// ---- imports ----

struct ImportCase {
  const char* name;
  const char* importer;
  int importerVersion;
  const char* source;
  int sourceVersion;
  Policy policy;
  Answer answer;
};

// Prints a failing case by its name.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

class Import : public ::testing::TestWithParam<ImportCase> {};

TEST_P(Import, FollowsVersionsAndPolicies) {
  const ImportCase& c = GetParam();
  AdministratorSettings admin;
  admin.legacyDomainMatching = 1;  // the legacy fallback admits shared superdomains
  SecurityManager manager(admin);
  std::vector<std::string> requested;
  manager.setPolicyLoader([&](const std::string& root, const std::string& url) { requested.push_back(url); });
  int answer = -1;
  // The same pattern as the data fetches: the check, the queued policy request, then a reply by
  // hand if the check is still waiting.
  manager.checkImport(c.importer, c.importerVersion, c.source, c.sourceVersion, [&](bool ok) { answer = ok; });
  manager.sendPolicyRequests();
  if (answer < 0 && !requested.empty()) {
    const char* text = c.policy == kPolicyStar
                           ? "<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>"
                           : "<html/>";
    // Only kPolicyStar sends a real policy; kPolicyFails reports a failed load, and every other
    // value sends an HTML page with no policy element.
    manager.policyArrived(serverRoot(c.source), c.policy != kPolicyFails, text);
  }
  // No legacy question is set up here, so an import that is still waiting counts as denied.
  EXPECT_EQ(answer == 1 ? kAllowed : kDenied, c.answer);
}

// A version-5 importer takes a version-5 source from any host without a policy, but a version-6
// source is refused to it even on the same host.
const ImportCase kImportCases[] = {
    {"v5_from_v5_anywhere", "http://www.a.com/m.qmv", 5, "http://www.b.com/lib.qmv", 5, kNoPolicy, kAllowed},
    {"v5_from_v6_refused", "http://www.a.com/m.qmv", 5, "http://www.a.com/lib.qmv", 6, kNoPolicy, kDenied},
    {"v6_same_host", "http://www.a.com/m.qmv", 6, "http://www.a.com/lib.qmv", 6, kNoPolicy, kAllowed},
    {"v7_other_host_without_policy", "http://www.a.com/m.qmv", 7, "http://www.b.com/lib.qmv", 7, kNoPolicy, kDenied},
    {"v7_other_host_with_policy", "http://www.a.com/m.qmv", 7, "http://www.b.com/lib.qmv", 7, kPolicyStar, kAllowed},
    {"v6_from_v6_same_superdomain", "http://www.a.com/m.qmv", 6, "http://lib.a.com/lib.qmv", 6, kPolicyFails,
     kAllowed},
    // A version-7 source makes the check exact, so the legacy fallback
    // cannot admit a version-6 importer.
    {"v6_from_v7_same_superdomain", "http://www.a.com/m.qmv", 6, "http://lib.a.com/lib.qmv", 7, kPolicyFails,
     kDenied},
    {"local_importer_takes_anything", "file:///tmp/m.qmv", 7, "http://www.b.com/lib.qmv", 7, kNoPolicy, kAllowed},
};

INSTANTIATE_TEST_SUITE_P(Table, Import, ::testing::ValuesIn(kImportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- cross-movie access ----

struct AccessCase {
  const char* name;
  const char* accessor;
  int accessorVersion;
  const char* target;
  int targetVersion;
  const char* allowed;  // allowDomain argument of the target, "" for none
  bool insecure;        // allowInsecureDomain
  bool access;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class CrossMovieAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(CrossMovieAccess, FollowsTheAllowLists) {
  const AccessCase& c = GetParam();
  SecurityManager manager;
  // contextFor gives the target's context, which allowDomain extends with the listed hosts; the
  // flag decides whether HTTP accessors may reach an HTTPS target.
  SecurityContext* target = manager.contextFor(c.target, c.targetVersion);
  if (*c.allowed) manager.allowDomain(target, {c.allowed}, c.insecure);
  EXPECT_EQ(manager.canAccess(c.accessor, c.accessorVersion, c.target, c.targetVersion), c.access);
}

const AccessCase kAccessCases[] = {
    {"same_host_v7", "http://a.com/x.qmv", 7, "http://a.com/y.qmv", 7, "", false, true},
    {"other_host_v7", "http://www.a.com/x.qmv", 7, "http://b.a.com/y.qmv", 7, "", false, false},
    {"same_superdomain_v6", "http://www.a.com/x.qmv", 6, "http://b.a.com/y.qmv", 6, "", false, true},
    {"allow_domain_bare_host", "http://www.b.com/x.qmv", 7, "http://www.a.com/y.qmv", 7, "www.b.com", false, true},
    {"allow_domain_other_host", "http://www.c.com/x.qmv", 7, "http://www.a.com/y.qmv", 7, "www.b.com", false, false},
    {"local_file_reaches_all", "file:///tmp/x.qmv", 7, "http://www.a.com/y.qmv", 7, "", false, true},
    {"network_cannot_reach_local", "http://www.a.com/x.qmv", 7, "file:///tmp/y.qmv", 7, "", false, false},
    {"https_target_needs_insecure", "http://www.b.com/x.qmv", 7, "https://www.a.com/y.qmv", 7, "www.b.com", false,
     false},
    {"https_target_allow_insecure", "http://www.b.com/x.qmv", 7, "https://www.a.com/y.qmv", 7, "www.b.com", true,
     true},
    {"https_reaches_http_same_host", "https://www.a.com/x.qmv", 7, "http://www.a.com/y.qmv", 7, "", false, true},
};

INSTANTIATE_TEST_SUITE_P(Table, CrossMovieAccess, ::testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
