/*
 * Parses, builds and resolves the URL texts the player handles. parseURL sorts a text into a kind
 * by its prefix, splits network URLs into host, port and path and decodes file paths, then
 * reclassifies public UNC shares and packaged files; makeURL turns a location given to the player
 * into a URL text, and resolveURL joins a reference to a base URL and parses the result with the
 * base's kind.
 */
#include "net/url_record.h"

#include "base/ascii_text.h"
#include "base/code_page.h"

namespace lumora {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// 10.x.x.x, 172.16-31.x.x, 192.168.x.x.
bool isPrivateAddress(std::string_view host) {
  // The test is on text prefixes only, so a host name beginning "10." also counts.
  if (host.substr(0, 3) == "10.") return true;
  if (host.substr(0, 8) == "192.168.") return true;
  if (host.substr(0, 4) == "172.") {
    int second = 0;
    size_t i = 4;
    for (; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) second = second * 10 + (host[i] - '0');
    return i < host.size() && host[i] == '.' && second >= 16 && second <= 31;
  }
  return false;
}

// The decoded path of a file URL: "%XX" becomes the byte (an invalid
// escape ends the path), the first "|" a ":", a double-byte character
// stays whole.
std::string decodeFilePath(std::string_view rest) {
  std::string path;
  bool barSeen = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    // A lead byte takes its trailing byte unexamined, so a trail byte equal to "%" or "|" is not
    // decoded.
    if (isLeadByte(uint8_t(c)) && i + 1 < rest.size()) {
      path += c;
      path += rest[++i];
    } else if (c == '%') {
      const int hi = i + 1 < rest.size() ? hexValue(rest[i + 1]) : -1;
      const int lo = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
      // "C|/a%20b" gives "C:/a b"; "a%2" stops at "a".
      if (hi < 0 || lo < 0) break;
      path += char(hi * 16 + lo);
      i += 2;
    } else if (c == '|' && !barSeen) {
      barSeen = true;
      path += ':';
    } else {
      path += c;
    }
  }
  return path;
}

void parseNetwork(URLRecord& r, std::string_view afterPrefix) {
  const size_t slash = afterPrefix.find('/');
  std::string_view hostPart = afterPrefix.substr(0, slash);
  const size_t colon = hostPart.find(':');
  if (colon != std::string_view::npos) {
    int port = 0;
    for (char c : hostPart.substr(colon + 1)) {
      if (c < '0' || c > '9') break;
      // Past 100000 the value stops growing, so a long digit run stays under 1000000.
      port = port < 100000 ? port * 10 + (c - '0') : port;
    }
    r.port = port;
    hostPart = hostPart.substr(0, colon);
  }
  r.host = std::string(hostPart);
  if (slash != std::string_view::npos) r.path = std::string(afterPrefix.substr(slash));
}

constexpr std::string_view kKnownSchemes[] = {
    "http://", "https://", "ftp://", "file://", "mk:@MSITStore:", "Ms-its:", "mhtml:", "wmhtml:",
    "vnd.ms.wmhtml:", "etc:", "ms-help:", "hcp:", "msencdata:"};

}  // namespace

bool URLRecord::isSecure() const { return startsWithIgnoringCase(text, "https://"); }

URLRecord parseURL(std::string_view text, UrlKind kind) {
  URLRecord r;
  r.text = std::string(text);
  r.kind = kind;
  if (startsWithIgnoringCase(text, "file://")) {
    r.kind = UrlKind::File;
    std::string_view rest = text.substr(7);
    // "file:///C|/x" and "file://C|/x" name the same file; a POSIX path
    // keeps its leading "/".
    if (rest.size() >= 3 && rest[0] == '/' && rest[1] != '/' && (rest[2] == ':' || rest[2] == '|')) rest.remove_prefix(1);
    r.path = decodeFilePath(rest);
  } else if (startsWithIgnoringCase(text, "http://") || startsWithIgnoringCase(text, "https://")) {
    r.kind = UrlKind::Http;
    parseNetwork(r, text.substr(text.find("://") + 3));
  } else if (startsWithIgnoringCase(text, "rtmp://") || startsWithIgnoringCase(text, "rtmpt://") ||
             startsWithIgnoringCase(text, "rtmps://")) {
    r.kind = UrlKind::Rtmp;
    r.port = -1;
    parseNetwork(r, text.substr(text.find("://") + 3));
  } else if (startsWithIgnoringCase(text, "ftp://")) {
    r.kind = UrlKind::Ftp;
    parseNetwork(r, text.substr(6));
  }
  // A UNC path names a share; a public server makes it a network file.
  if (r.path.size() > 2 && isSeparator(r.path[0]) && isSeparator(r.path[1])) {
    size_t start = 0;
    while (start < r.path.size() && isSeparator(r.path[start])) ++start;
    size_t end = start;
    while (end < r.path.size() && !isSeparator(r.path[end])) ++end;
    const std::string server = r.path.substr(start, end - start);
    if (server.find('.') != std::string::npos && !isPrivateAddress(server)) {
      r.kind = UrlKind::NetworkFile;
      r.host = server;
    }
  }
  // Runs after the UNC step, so only a file still local can become packaged.
  if (r.kind == UrlKind::File && r.path.size() > 3 &&
      startsWithIgnoringCase(std::string_view(r.path).substr(r.path.size() - 4), ".mfp")) {
    r.kind = UrlKind::PackagedFile;
  }
  return r;
}

std::string makeURL(std::string_view location) {
  for (std::string_view scheme : kKnownSchemes) {
    if (startsWithIgnoringCase(location, scheme)) return std::string(location);
  }
  if (location.find(':') == std::string_view::npos && !location.empty() && location[0] != '\\' &&
      location[0] != '/' && location[0] != '.') {
    return "http://" + std::string(location);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  if (location.substr(0, 2) == "\\\\") location.remove_prefix(1);
  if (!location.empty() && location[0] != '/') url += '/';
  for (size_t i = 0; i < location.size(); ++i) {
    const auto b = uint8_t(location[i]);
    const bool plain = b == ':' || b == '\\' || b == '/' || b == '.' || b == '-' || b == '_' || b >= 0x80 ||
                       (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    // A double-byte character is copied whole only when its second byte is at least 0x40; other
    // bytes at or above 0x80 are copied raw.
    if (isLeadByte(b) && i + 1 < location.size() && uint8_t(location[i + 1]) >= 0x40) {
      url += location.substr(i, 2);
      ++i;
    } else if (plain) {
      url += char(b);
    } else {
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 15];
    }
  }
  return url;
}

// A base is relative, resolved against folder by folder, when it has a host or is a file with an
// absolute path (leading slash or drive letter).
bool relativeBase(const URLRecord& base) {
  if (!base.host.empty()) return true;
  if (base.kind != UrlKind::File && base.kind != UrlKind::PackagedFile) return false;
  const std::string& p = base.path;
  if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
  return p.size() >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && (p[1] == ':' || p[1] == '|');
}

URLRecord resolveURL(std::string_view text, const URLRecord* base) {
  if (!base) return parseURL(text);
  const bool relative = relativeBase(*base);
  // 1-2. UNC paths and texts with their own scheme stand.
  if (text.substr(0, 2) == "\\\\") return parseURL(text, base->kind);
  const size_t stop = text.find_first_of("/?");
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos && (stop == std::string_view::npos || colon < stop))
    return parseURL(text, base->kind);
  // 3. The root ends after the first "/" behind "//".
  std::string out = base->text;
  size_t root = 0;
  bool hasRoot = false;
  if (const size_t slashes = out.find("//"); slashes != std::string::npos) {
    hasRoot = true;
    size_t after = out.find('/', slashes + 2);
    if (after == std::string::npos) {
      const size_t query = out.find('?', slashes + 2);
      out = query == std::string::npos ? out + "/" : out.substr(0, query) + "/";
      after = out.size() - 1;
    }
    root = after + 1;
  }
  std::string rest(text);
  if (!rest.empty() && rest[0] == '/') {
    // 4. From the root.
    out.resize(hasRoot ? root : 0);
    if (hasRoot) rest.erase(0, 1);
  } else {
    // 5. From the base's folder, one segment up for each "../".
    if (const size_t query = out.find('?'); query != std::string::npos) out.resize(query);
    if (relative) {
      const size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos || slash + 1 < root ? root : slash + 1);
      while (rest.compare(0, 3, "../") == 0) {
        rest.erase(0, 3);
        if (out.size() <= root) continue;
        const size_t up = out.rfind('/', out.size() - 2);
        out.resize(up == std::string::npos || up + 1 < root ? root : up + 1);
      }
    }
  }
  // 6. A separator between base and text when both are plain.
  if (!relative && !out.empty() && !rest.empty() && out.back() != '/' && rest.back() != '/') out += '/';
  out += rest;
  return parseURL(out, base->kind);
}

std::string serverRoot(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string();
  const size_t slash = url.find('/', scheme + 3);
  return std::string(url.substr(0, slash));
}

std::string finalURL(std::string_view requested, std::string_view reported) {
  std::string text(reported);
  const size_t query = requested.find('?');
  if (query != std::string_view::npos) text = text.substr(0, text.find('?')) + std::string(requested.substr(query));
  if (startsWithIgnoringCase(text, "mhtml:")) {
    // An "mhtml:" address loses the prefix and everything from "!".
    const size_t bang = text.find('!');
    text = text.substr(6, bang == std::string::npos ? std::string::npos : bang - 6);
  }
  return text;
}

}  // namespace lumora
