/*
 * Implements the sandbox on shared domain records. contextFor makes a context per URL text and
 * privilege and links it to an exact and a superdomain record from domainFor; allowDomain fills
 * those records' allow lists, which canAccess reads. Fetch and import checks go through
 * startCheck, which answers at once or parks the check on the target server's policy record until
 * sendPolicyRequests asks for the file and policyArrived decides each waiting check from its
 * entries or by the legacy rules.
 */
#include "net/security_manager.h"

#include "base/ascii_text.h"
#include "base/code_page.h"
#include "net/security_domain.h"

namespace lumora {
namespace {

constexpr std::string_view kNetworkPrefixes[] = {"http://", "https://", "ftp://", "rtmp://"};

bool isNetwork(std::string_view url) {
  for (std::string_view p : kNetworkPrefixes) {
    if (startsWithIgnoringCase(url, p)) return true;
  }
  return false;
}

bool isHttps(std::string_view url) { return startsWithIgnoringCase(url, "https:"); }

}  // namespace

SecurityManager::SecurityManager(AdministratorSettings admin) : admin_(std::move(admin)) {}

// In superdomain mode URLs share a domain when their superdomains are
// equal; in exact mode when their hosts are equal and both or neither use
// HTTPS.
SecurityDomain* SecurityManager::domainFor(const URLRecord& url, bool exact) {
  const std::string text = domainOf(url.text, exact);
  for (auto& d : domains_) {
    if (d->exact != exact) continue;
    if (!sameDomain(domainOf(d->url.text, exact), text)) continue;
    // Non-network URLs give an empty text, so they share a domain only with a record of the
    // identical URL text.
    if (text.empty() && d->url.text != url.text) continue;
    if (exact && isHttps(d->url.text) != isHttps(url.text)) continue;
    return d.get();
  }
  // Records are never removed here and sit behind unique_ptr, so the pointers handed out stay
  // valid as the list grows.
  auto made = std::make_unique<SecurityDomain>();
  made->url = url;
  made->exact = exact;
  domains_.push_back(std::move(made));
  return domains_.back().get();
}

SecurityContext* SecurityManager::contextFor(const std::string& url, int version, bool privileged) {
  for (auto& c : contexts_) {
    if (c->url.text == url && c->privileged == privileged) {
      // A non-privileged context takes each new version, so later calls can move it between
      // superdomain and exact mode; a privileged one only takes versions above 6 and uses exact
      // domains either way.
      if (!privileged || version > 6) c->version = version;
      return c.get();
    }
  }
  auto context = std::make_unique<SecurityContext>();
  context->url = parseURL(url);
  context->version = version;
  context->privileged = privileged;
  context->exactDomain = domainFor(context->url, true);
  context->superDomain = domainFor(context->url, false);
  contexts_.push_back(std::move(context));
  return contexts_.back().get();
}

// A domain matches a URL of the network kinds whose domain text, in the
// domain's mode, equals its own; local domains match nothing.
bool SecurityManager::matches(const SecurityDomain& a, const URLRecord& url) const {
  if (a.url.isLocal() || url.isLocal() || !isNetwork(url.text)) return false;
  const std::string mine = domainOf(a.url.text, a.exact);
  return !mine.empty() && sameDomain(mine, domainOf(url.text, a.exact));
}

bool SecurityManager::canAccess(const SecurityDomain* a, const SecurityDomain* b) const {
  // 1-3. The same domain, privilege, local files.
  if (a == b) return true;
  // The identity test comes first, so two null domains still pass; a single null is refused.
  if (!b || !a) return false;
  if (a->privileged) return true;
  if (b->privileged) return false;
  // Code from a local file reaches any unprivileged target; code from a packaged file reaches no
  // other domain.
  if (a->url.kind == UrlKind::File) return true;
  if (a->url.kind == UrlKind::PackagedFile) return false;
  // 4. HTTPS code may reach an HTTP movie of its own host.
  if (a->exact && isHttps(a->url.text) && matches(*a, b->url)) return true;
  // 5. The target's allow list; an HTTPS target only opens to HTTP code
  //    through allowInsecureDomain.
  const bool secureOnly = a->exact && isHttps(b->url.text) && !isHttps(a->url.text);
  for (const auto& entry : b->allowList) {
    if (secureOnly && !entry.insecure) continue;
    if (matches(*a, entry.url)) return true;
  }
  return false;
}

bool SecurityManager::canAccess(const std::string& accessorUrl, int accessorVersion, const std::string& targetUrl,
                                int targetVersion) {
  SecurityContext* a = contextFor(accessorUrl, accessorVersion);
  SecurityContext* b = contextFor(targetUrl, targetVersion);
  return canAccess(a->domain(), b->domain());
}

void SecurityManager::allowDomain(SecurityContext* context, const std::vector<std::string>& domains,
                                  bool insecureCall) {
  if (!context) return;
  // Entries made by superdomain-mode movies count as insecure even without allowInsecureDomain.
  const bool insecure = insecureCall || !context->usesExact();
  for (const std::string& d : domains) {
    const URLRecord url = parseURL(d.find(':') == std::string::npos ? "http://" + d : d);
    context->exactDomain->allowList.push_back({url, insecure});
    if (context->superDomain) context->superDomain->allowList.push_back({url, insecure});
  }
}

void SecurityManager::finish(Check& check, bool allowed) {
  if (shuttingDown_) return;
  Completion done = std::move(check.done);
  if (done) done(allowed);
}

void SecurityManager::checkPermission(const std::string& requesterUrl, int requesterVersion,
                                      const std::string& target, Completion done) {
  startCheck(Check{requesterUrl, target, usesExactDomains(requesterVersion), std::move(done)});
}

void SecurityManager::checkImport(const std::string& importerUrl, int importerVersion, const std::string& sourceUrl,
                                  int sourceVersion, Completion done) {
  // Version-5 importers skip the sandbox: the answer is whether the source is version 5 or older,
  // whatever the domains.
  if (importerVersion <= 5) {
    if (done) done(sourceVersion <= 5);
    return;
  }
  const bool exact = usesExactDomains(importerVersion) || usesExactDomains(sourceVersion);
  startCheck(Check{importerUrl, sourceUrl, exact, std::move(done)});
}

void SecurityManager::startCheck(Check check) {
  const std::string& requesterUrl = check.requester;
  const std::string& target = check.target;
  const URLRecord requester = parseURL(requesterUrl);
  // 1. Local files and privileged movies fetch anything; packaged files nothing.
  if (requester.kind == UrlKind::File || requesterUrl.empty()) return finish(check, true);
  if (requester.kind == UrlKind::PackagedFile) return finish(check, false);
  // 2-3. Network movies cannot read local files.
  if (target.find(':') == std::string::npos) return finish(check, true);
  if (!isNetwork(target)) return finish(check, false);
  // 4. Another exact domain, or HTTPS asked from HTTP, needs the policy.
  const bool secureTarget = isHttps(target) && !isHttps(requesterUrl);
  // The same exact host passes without a policy even when the requester is in superdomain mode;
  // HTTP code asking HTTPS never passes here.
  if (!secureTarget && sameDomain(domainOf(requesterUrl, true), domainOf(target, true))) return finish(check, true);
  // 5. The policy record of the target's server.
  PolicyRecord& record = policies_[serverRoot(target)];
  if (record.state == 2) return legacyFallback(std::move(check));
  if (record.state == 3) return decideFromPolicy(record, std::move(check));
  record.waiting.push_back(std::move(check));
}

void SecurityManager::decideFromPolicy(const PolicyRecord& record, Check check) {
  const bool secureTarget = isHttps(check.target) && !isHttps(check.requester);
  finish(check, policyAllows(record.entries, domainOf(check.requester, true), secureTarget));
}

void SecurityManager::legacyFallback(Check check) {
  // 1. Exact-domain movies, or superdomains that differ: no.
  if (check.exactMode || !sameDomain(domainOf(check.requester, false), domainOf(check.target, false)))
    return finish(check, false);
  // 2. The administrator's word.
  if (admin_.legacyDomainMatching == 0) return finish(check, false);
  if (admin_.legacyDomainMatching == 1) return finish(check, true);
  // 3. The user's, once per domain.
  SecurityDomain* domain = domainFor(parseURL(check.requester), false);
  if (domain->legacyChoice == 2 || domain->legacyChoice == 3) return finish(check, domain->legacyChoice == 3);
  std::string targetText = domainOf(check.target, false);
  if (isHttps(check.target) && !isHttps(check.requester)) targetText = "https:" + targetText;
  // State 1 marks a question in flight; it is not treated as an answer, so a check arriving before
  // the reply asks again.
  domain->legacyChoice = 1;
  auto shared = std::make_shared<Check>(std::move(check));
  question_->ask(domainOf(shared->requester, false), targetText, [this, domain, shared](bool allowed) {
    domain->legacyChoice = allowed ? 3 : 2;
    finish(*shared, allowed);
  });
}

void SecurityManager::sendPolicyRequests() {
  if (shuttingDown_ || !policyLoader_) return;
  for (auto& [root, record] : policies_) {
    if (record.state != 0) continue;
    // Marking the record requested before calling the loader means each root is asked for once,
    // even if the loader answers at once.
    record.state = 1;
    policyLoader_(root, root + "/crossdomain.xml");
  }
}

void SecurityManager::policyArrived(const std::string& root, bool success, std::string_view text) {
  PolicyRecord& record = policies_[root];
  // A failed load or a file without a policy element sends waiting checks to the legacy rules; a
  // malformed file with the element gives state 3 and no entries, so it denies.
  const PolicyFile policy = success ? parsePolicyFile(codePageToUtf8(text)) : PolicyFile{};
  record.state = policy.found ? 3 : 2;
  record.entries = policy.entries;
  std::vector<Check> waiting;
  // Answering from a local copy means checks started by the completions do not alter the list
  // being walked; one for the same server finds the record decided and is answered at once.
  waiting.swap(record.waiting);
  for (Check& check : waiting) {
    if (record.state == 3) {
      decideFromPolicy(record, std::move(check));
    } else {
      legacyFallback(std::move(check));
    }
  }
}

}  // namespace lumora
