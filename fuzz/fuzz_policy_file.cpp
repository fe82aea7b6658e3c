// Arbitrary text as a cross-domain policy file and as the administrator
// file; the entries found are matched against a few requester domains.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/administrator_file.h"
#include "net/policy_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PolicyFile policy = parsePolicyFile(text);
  for (std::string_view requester : {"a.com", "www.example.com", "1.2.3.4", ""}) {
    policyAllows(policy.entries, requester, false);
    policyAllows(policy.entries, requester, true);
  }
  parseAdministratorFile(text);
  return 0;
}
