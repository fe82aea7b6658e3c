#include "script/security_domain_stand_in.h"

namespace lumora {
namespace {

// Lowercases only the text's ASCII letters, so `prefix` must already be lowercase to match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool localFileContextStandIn(std::string_view url) { return startsWithNoCase(url, "file:"); }

std::string securityDomainStandIn(std::string_view url) {
  if (url.empty() || localFileContextStandIn(url)) return "file:";
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  size_t hostEnd = url.find_first_of("/?#", scheme + 3);
  std::string domain(url.substr(0, hostEnd));
  for (char& c : domain)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return domain;
}

}  // namespace lumora
