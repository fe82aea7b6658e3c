#pragma once
// Domain texts of URLs, the units of the security sandbox. Movies of
// version 7 compare exact host names; earlier movies compare superdomains
// (the host without its first label). Movies from local files form one
// domain of their own.
#include <string>
#include <string_view>

namespace lumora {

// The host of a network URL ("http://", "https://", "ftp://", "rtmp://")
// without its port; in the superdomain form, a host of at least two dots
// that is not a dotted number loses its first label. Empty for other texts.
std::string domainOf(std::string_view url, bool exact);

// Equal ASCII case-insensitively.
bool sameDomain(std::string_view a, std::string_view b);

// A file URL, or a text without any scheme (a plain path).
bool isLocalFileUrl(std::string_view url);

// Whether a movie of this version compares exact domains.
inline bool usesExactDomains(int version) { return version > 6; }

// The key of the script environment a movie runs in: one for all local
// files, else its domain in the form its version uses (exact domains of
// HTTPS and HTTP are apart).
std::string environmentKey(std::string_view url, int version);

}  // namespace lumora
