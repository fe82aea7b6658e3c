/*
 * Decides whether a movie may send host commands by comparing the scheme and host of its URL with
 * level 0's, and recognises scripting-scheme URLs by the ending of their scheme.
 */
#include "core/player/host_command_permission.h"

#include <string>

#include "base/ascii_text.h"

namespace lumora {

namespace {

std::string schemeOf(std::string_view url) {
  size_t colon = url.find(':');
  // The scheme is everything before the first colon, lowered; a URL with no colon has an empty
  // scheme.
  return colon == std::string_view::npos ? std::string() : asciiLowered(url.substr(0, colon));
}

// Scheme and host; every local file (and a movie of unknown origin) is in
// the one local domain.
std::string domainOf(std::string_view url) {
  const std::string scheme = schemeOf(url);
  if (scheme.empty() || scheme == "file") return "file:";
  std::string_view rest = url.substr(scheme.size() + 1);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  size_t end = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, end);
  size_t at = host.rfind('@');
  if (at != std::string_view::npos) host = host.substr(at + 1);
  return scheme + "://" + asciiLowered(host);
}

}  // namespace

bool hostCommandAllowed(HostCommandPermission permission, std::string_view callerUrl,
                        std::string_view level0Url) {
  switch (permission) {
    case HostCommandPermission::Always: return true;
    case HostCommandPermission::Never: return false;
    case HostCommandPermission::SameDomain:
      // A secure level 0 refuses every caller whose scheme is not https before any domain is
      // compared.
      if (schemeOf(level0Url) == "https" && schemeOf(callerUrl) != "https") return false;
      return domainOf(callerUrl) == domainOf(level0Url);
  }
  return false;
}

bool isScriptingSchemeUrl(std::string_view url) {
  const std::string scheme = schemeOf(url);
  // For example, "javascript" and "vbscript" match, and so does "script" itself, which is exactly
  // six characters long.
  return scheme.size() >= 6 && scheme.compare(scheme.size() - 6, 6, "script") == 0;
}

}  // namespace lumora
