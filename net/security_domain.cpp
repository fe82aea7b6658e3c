/*
 * Derives the domain texts the sandbox compares: domainOf cuts a network URL to its host,
 * optionally to its superdomain, and environmentKey combines that with the local-file and HTTPS
 * tests into one key per script environment.
 */
#include "net/security_domain.h"

#include "base/ascii_text.h"

namespace lumora {
namespace {

constexpr std::string_view kNetworkPrefixes[] = {"http://", "https://", "ftp://", "rtmp://"};

}  // namespace

std::string domainOf(std::string_view url, bool exact) {
  std::string_view host;
  for (std::string_view prefix : kNetworkPrefixes) {
    if (!startsWithIgnoringCase(url, prefix)) continue;
    host = url.substr(prefix.size());
    host = host.substr(0, host.find('/'));
    break;
  }
  if (host.empty()) return std::string();
  // A trailing ":" and digits is the port.
  if (const size_t colon = host.rfind(':'); colon != std::string_view::npos &&
      host.find_first_not_of("0123456789", colon + 1) == std::string_view::npos) {
    host = host.substr(0, colon);
  }
  if (exact) return std::string(host);
  size_t dots = 0;
  bool onlyDigitsAndDots = true;
  for (char c : host) {
    dots += c == '.';
    if (c != '.' && (c < '0' || c > '9')) onlyDigitsAndDots = false;
  }
  if (dots >= 2 && !onlyDigitsAndDots && host.find('%') == std::string_view::npos)
    return std::string(host.substr(host.find('.') + 1));
  return std::string(host);
}

bool sameDomain(std::string_view a, std::string_view b) { return equalsIgnoringCase(a, b); }

bool isLocalFileUrl(std::string_view url) {
  if (startsWithIgnoringCase(url, "file:")) return true;
  // A colon before any "/", "?" or "\" is read as a scheme; a text with no colon at all is a path.
  for (char c : url) {
    if (c == ':') return false;
    if (c == '/' || c == '?' || c == '\\') return true;
  }
  return true;
}

std::string environmentKey(std::string_view url, int version) {
  if (url.empty() || isLocalFileUrl(url)) return "file:";
  const bool exact = usesExactDomains(version);
  std::string domain = domainOf(url, exact);
  // A URL of another scheme, such as "mailto:x", keys on its lowered text up to the first "/".
  if (domain.empty()) return asciiLowered(url.substr(0, url.find('/')));
  if (!exact) return "super:" + asciiLowered(domain);
  return (startsWithIgnoringCase(url, "https:") ? "https:" : "exact:") + asciiLowered(domain);
}

}  // namespace lumora
