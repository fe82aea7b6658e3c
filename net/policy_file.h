#pragma once
// Cross-domain policy files ("/crossdomain.xml" of a server): which
// requester domains may fetch data from that server. A file without a
// policy element counts as missing; a malformed one allows nothing.
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct PolicyEntry {
  std::string domain;     // "*", "*." and a host, a host, or a dotted address
  bool insecure = false;  // secure="false": also opens HTTPS to HTTP requesters
};

struct PolicyFile {
  bool found = false;  // a cross-domain-policy element was there
  std::vector<PolicyEntry> entries;
};

// `text` is UTF-8.
PolicyFile parsePolicyFile(std::string_view text);

// Whether an entry's domain is one a policy may name.
bool validPolicyDomain(std::string_view domain);

// Whether the entries let a requester of this exact domain in;
// `secureTarget` is an HTTPS target asked by a requester that is not.
bool policyAllows(const std::vector<PolicyEntry>& entries, std::string_view requesterDomain, bool secureTarget);

}  // namespace lumora
