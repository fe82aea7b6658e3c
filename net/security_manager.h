#pragma once
// The security sandbox of one player. Every movie runs in a context made
// from the URL it came from; contexts share domains (exact and
// superdomain), which carry the allow lists that allowDomain fills. It
// answers whether code of one domain may reach another movie
// (canAccess), and whether a movie may fetch data from a server
// (checkPermission), asking the server's policy file when the domains
// differ. Everything here runs on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/administrator_file.h"
#include "net/policy_file.h"
#include "net/url_record.h"
#include "net/sandbox_service.h"

namespace lumora {

struct SecurityDomain {
  URLRecord url;  // of the first movie that made it
  bool exact = false;
  bool privileged = false;
  struct Allowed {
    URLRecord url;
    bool insecure = false;
  };
  std::vector<Allowed> allowList;
  int legacyChoice = 0;  // 0 ask, 1 asked, 2 deny, 3 allow
};

struct SecurityContext {
  URLRecord url;
  int version = 5;
  bool privileged = false;
  SecurityDomain* exactDomain = nullptr;
  SecurityDomain* superDomain = nullptr;
  bool usesExact() const { return privileged || version > 6; }
  SecurityDomain* domain() const { return usesExact() ? exactDomain : superDomain; }
};

// Who answers the legacy question (a version-6 movie fetching from another
// host of its superdomain without a policy file, with no administrator
// word on it). The player assembly puts it to the settings panel; a
// manager with nothing plugged in answers no at once.
class LegacyQuestion {
 public:
  virtual ~LegacyQuestion() = default;
  // Calls `answer` now or later.
  virtual void ask(const std::string& requester, const std::string& target, std::function<void(bool)> answer) = 0;
};

class LegacyQuestionStandIn final : public LegacyQuestion {
 public:
  void ask(const std::string&, const std::string&, std::function<void(bool)> answer) override { answer(false); }
};

class SecurityManager final : public SandboxService {
 public:
  using Completion = std::function<void(bool allowed)>;
  // Loads `url` (a policy file) and calls policyArrived when it ends.
  using PolicyLoader = std::function<void(const std::string& root, const std::string& url)>;

  explicit SecurityManager(AdministratorSettings admin = {});

  const AdministratorSettings& administrator() const { return admin_; }
  void setPolicyLoader(PolicyLoader loader) { policyLoader_ = std::move(loader); }
  void setLegacyQuestion(LegacyQuestion* question) { question_ = question ? question : &noQuestion_; }

  // The context of a URL (found or made); a movie's version then sets it.
  SecurityContext* contextFor(const std::string& url, int version, bool privileged = false);

  // May code of domain `a` reach the objects of a movie of domain `b`?
  bool canAccess(const SecurityDomain* a, const SecurityDomain* b) const;
  // The same for two movies by URL and version.
  bool canAccess(const std::string& accessorUrl, int accessorVersion, const std::string& targetUrl,
                 int targetVersion) override;

  // System.security.allowDomain and allowInsecureDomain.
  void allowDomain(SecurityContext* context, const std::vector<std::string>& domains, bool insecureCall);
  // SandboxService: the same for a movie by URL and version.
  void allowDomain(const std::string& movieUrl, int version, const std::vector<std::string>& domains,
                   bool insecureCall) override {
    allowDomain(contextFor(movieUrl, version), domains, insecureCall);
  }

  // Whether a movie (by URL and version) may fetch data from `target`. The
  // answer comes through `done`, at once or once a policy file or the
  // user has answered.
  void checkPermission(const std::string& requesterUrl, int requesterVersion, const std::string& target,
                       Completion done);
  // Whether a movie may take the characters another exports. Movies of
  // version 5 and earlier import only from movies as old, without a check;
  // later ones ask as for data, in exact mode when either movie uses
  // exact domains.
  void checkImport(const std::string& importerUrl, int importerVersion, const std::string& sourceUrl,
                   int sourceVersion, Completion done);

  // Once per tick: the policy files waited for are requested.
  void sendPolicyRequests();
  void policyArrived(const std::string& root, bool success, std::string_view text);
  // Checks are dropped without an answer (the player is going away).
  void shutDown() { shuttingDown_ = true; }

 private:
  struct Check {
    std::string requester;
    std::string target;
    bool exactMode = false;
    Completion done;
  };
  struct PolicyRecord {
    int state = 0;  // 0 not requested, 1 requested, 2 failed, 3 loaded
    std::vector<Check> waiting;
    std::vector<PolicyEntry> entries;
  };

  void startCheck(Check check);
  SecurityDomain* domainFor(const URLRecord& url, bool exact);
  bool matches(const SecurityDomain& a, const URLRecord& url) const;
  void decideFromPolicy(const PolicyRecord& record, Check check);
  void legacyFallback(Check check);
  void finish(Check& check, bool allowed);

  AdministratorSettings admin_;
  PolicyLoader policyLoader_;
  LegacyQuestionStandIn noQuestion_;
  LegacyQuestion* question_ = &noQuestion_;
  std::vector<std::unique_ptr<SecurityContext>> contexts_;
  std::vector<std::unique_ptr<SecurityDomain>> domains_;
  std::map<std::string, PolicyRecord> policies_;
  bool shuttingDown_ = false;
};

}  // namespace lumora
