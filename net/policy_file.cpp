/*
 * Parses cross-domain policy files and matches requesters against them. parsePolicyFile walks only
 * the element tags, keeping each allow-access-from entry inside an open cross-domain-policy
 * element whose domain passes validPolicyDomain; policyAllows then tests a requester's domain
 * against the kept entries, in order, until one lets it in.
 */
#include "net/policy_file.h"

#include "base/ascii_text.h"
#include "format/xml_tokenizer.h"

namespace lumora {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// No empty label, no dot at either end, a letter or "-" in every label.
bool validHostName(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.') return false;
  size_t start = 0;
  // The loop runs to size inclusive because the last label ends at size; start then becomes size +
  // 1. A label of digits only fails, so "a.b" passes and "1.2" does not.
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view label = host.substr(start, end - start);
    if (label.empty()) return false;
    bool named = false;
    for (char c : label) named = named || isAsciiLetter(c) || c == '-';
    if (!named) return false;
    start = end + 1;
  }
  return true;
}

// Four groups of one to three digits, each at most 255.
bool dottedAddress(std::string_view text) {
  int groups = 0;
  size_t i = 0;
  while (i <= text.size()) {
    size_t digits = 0;
    int value = 0;
    // The inner loop stops at a fourth digit so that a group like "1234" is caught as too long
    // below instead of read on.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      value = value * 10 + (text[i++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++groups;
    if (i == text.size()) break;
    if (text[i] != '.') return false;
    ++i;
  }
  return groups == 4;
}

}  // namespace

bool validPolicyDomain(std::string_view domain) {
  if (domain == "*") return true;
  // The part after "*." must be a host name, so "*.1.2.3.4" is refused.
  if (domain.substr(0, 2) == "*.") return validHostName(domain.substr(2));
  return validHostName(domain) || dottedAddress(domain);
}

PolicyFile parsePolicyFile(std::string_view text) {
  PolicyFile policy;
  XmlTextRules rules;
  XmlTokenizer tokenizer(text, true, rules);
  XmlToken token;
  bool inPolicy = false, inEntry = false, broken = false;
  int status;
  while ((status = tokenizer.next(token)) == kXmlOk) {
    if (token.kind != XmlTokenKind::ElementTag) continue;
    const std::string& name = token.text;
    if (name == "cross-domain-policy") {
      // A nested policy element, a policy closed while an entry is open, or an entry opened inside
      // another marks the file broken.
      if (inPolicy) broken = true;
      inPolicy = policy.found = true;
    } else if (name == "/cross-domain-policy") {
      if (inEntry) broken = true;
      inPolicy = false;
    } else if (inPolicy && name == "allow-access-from") {
      if (inEntry) broken = true;
      PolicyEntry entry;
      bool named = false;
      for (const auto& [key, value] : token.attributes) {
        if (key == "domain") {
          entry.domain = value;
          named = true;
        } else if (key == "secure") {
          entry.insecure = equalsIgnoringCase(value, "false");
        }
      }
      // An entry without a domain attribute or with an invalid one is skipped without breaking the
      // file.
      if (named && validPolicyDomain(entry.domain)) policy.entries.push_back(entry);
      // A self-closing tag opens no entry; an open one must be closed by "/allow-access-from"
      // before the next tag of its kind.
      inEntry = !token.empty;
    } else if (inPolicy && name == "/allow-access-from") {
      inEntry = false;
    }
    if (broken) break;
  }
  // A broken or unterminated file keeps found set but loses its entries, so it counts as present
  // and allows nothing.
  if (broken || (status != kXmlEnd && status != kXmlOk) || inPolicy || inEntry) policy.entries.clear();
  return policy;
}

bool policyAllows(const std::vector<PolicyEntry>& entries, std::string_view requester, bool secureTarget) {
  for (const PolicyEntry& entry : entries) {
    // Toward an HTTPS target asked from HTTP, only secure="false" entries count.
    if (secureTarget && !entry.insecure) continue;
    const std::string_view pattern = entry.domain;
    if (pattern == "*") return true;
    if (pattern.substr(0, 2) == "*.") {
      const std::string_view host = pattern.substr(2);
      if (equalsIgnoringCase(requester, host)) return true;
      // "*.example.com" takes "example.com" and "a.example.com" but not "badexample.com", since
      // the byte before the suffix must be a dot.
      if (requester.size() > host.size() + 1 && requester[requester.size() - host.size() - 1] == '.' &&
          equalsIgnoringCase(requester.substr(requester.size() - host.size()), host))
        return true;
      continue;
    }
    if (equalsIgnoringCase(requester, pattern)) return true;
  }
  return false;
}

}  // namespace lumora
