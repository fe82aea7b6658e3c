#pragma once
// URL records: a URL text parsed into kind, host, port and path, the
// canonical form of a location the user gives, and resolution of relative
// texts against a base.
//
// Local paths keep "/" separators on this platform, and a file URL's path
// keeps its leading "/" (it is absolute), so "file:///tmp/a b.qmv" has the
// path "/tmp/a b.qmv".
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

enum class UrlKind : int8_t {
  Http = 0,          // "http://" and "https://"
  Ftp = 1,
  File = 2,
  Rtmp = 3,          // communication-server addresses, not fetched here
  NetworkFile = 4,   // a file URL naming a public server share
  PackagedFile = 5,  // a file URL ending in ".mfp"
};

struct URLRecord {
  std::string text;
  std::string host;  // empty for local files
  std::string path;  // network kinds: from the first "/" after the host, query included
  int port = 80;     // -1 for the RTMP kinds
  UrlKind kind = UrlKind::File;
  bool converted = false;

  bool isLocal() const { return kind == UrlKind::File || kind == UrlKind::PackagedFile; }
  bool isSecure() const;  // "https://"
};

// Parses a URL text; a text of no known scheme keeps `kind` and gets no host.
URLRecord parseURL(std::string_view text, UrlKind kind = UrlKind::File);

// A location the user gave (command line, Open dialog, dropped file) in
// canonical form: URLs of the known schemes unchanged, a bare word as
// "http://" and the word, anything else as a local path in a file URL.
std::string makeURL(std::string_view location);

// Whether texts are resolved against `base` as relative paths: the base has
// a host, or is a file URL with an absolute path.
bool relativeBase(const URLRecord& base);

// `text` resolved against `base` (parsed unchanged without one).
URLRecord resolveURL(std::string_view text, const URLRecord* base);

// The URL a transfer ended at, as the movie sees it: when the request had
// a query, that query replaces the reported URL's own (redirections drop
// it); an "mhtml:" address, a part of a web archive, stands for the text
// after its prefix up to the first "!".
std::string finalURL(std::string_view requested, std::string_view reported);

// The server root of a network URL: scheme, host and port up to the first
// "/" after "://"; empty for other texts.
std::string serverRoot(std::string_view url);

}  // namespace lumora
