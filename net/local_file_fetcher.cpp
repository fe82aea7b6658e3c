/*
 * Maps between local paths and file URLs and serves local-file loads: resolve places a relative
 * URL against the requesting movie's URL, localPath turns the result into a path or rejects other
 * schemes, and fetch reads that file into a StreamSink in kBlockBytes blocks. URLs that are
 * neither file URLs nor schemeless go to NetworkTransferStandIn.
 */
#include "net/local_file_fetcher.h"

#include <cstdio>
#include <vector>

#include "base/ascii_text.h"

namespace lumora {

namespace {

// A scheme is letters before a ":" that comes before any "/", "?" or end.
bool hasScheme(const std::string& url) {
  // Any ':' before the first '/', '?' or '\\' counts, whatever precedes it, so "C:\x" has a scheme
  // and "a/b:c" does not.
  for (char ch : url) {
    if (ch == ':') return true;
    if (ch == '/' || ch == '?' || ch == '\\') return false;
  }
  return false;
}

int hexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::string LocalFileFetcher::fileUrl(const std::string& absolutePath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char ch : absolutePath) {
    if (ch <= 0x20 || ch >= 0x7F || ch == '%' || ch == '?' || ch == '#') {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 0xF];
    } else {
      out += char(ch);
    }
  }
  return out;
}

// "file://" then the path; "%XX" becomes the byte, and an invalid escape
// ends the path there.
bool LocalFileFetcher::localPath(const std::string& url, std::string& path) {
  path.clear();
  if (!startsWithIgnoringCase(url, "file://")) {
    if (hasScheme(url)) return false;
    path = url;
    return true;
  }
  for (size_t i = 7; i < url.size(); ++i) {
    if (url[i] == '?') break;
    if (url[i] != '%') {
      path += url[i];
      continue;
    }
    const int hi = i + 2 < url.size() ? hexValue(url[i + 1]) : -1;
    const int lo = hi >= 0 ? hexValue(url[i + 2]) : -1;
    if (lo < 0) break;
    path += char(hi * 16 + lo);
    i += 2;
  }
  return !path.empty();
}

// Absolute texts stand; others are taken relative to the base's folder
// ("/x" relative to the base's root).
std::string LocalFileFetcher::resolve(const std::string& url, const std::string& base) {
  if (url.empty() || hasScheme(url) || base.empty()) return url;
  const size_t query = base.find('?');
  std::string folder = base.substr(0, query);
  if (url[0] == '/') {
    const size_t root = folder.find("//");
    const size_t pathStart = root == std::string::npos ? 0 : folder.find('/', root + 2);
    return (pathStart == std::string::npos ? folder : folder.substr(0, pathStart)) + url;
  }
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  std::string rest = url;
  while (rest.compare(0, 3, "../") == 0 && folder.size() > 1) {
    const size_t up = folder.rfind('/', folder.size() - 2);
    if (up == std::string::npos || folder.compare(0, up + 1, "file://") == 0) break;
    folder.erase(up + 1);
    rest.erase(0, 3);
  }
  return folder + rest;
}

bool NetworkTransferStandIn(const std::string& url, StreamSink& sink) {
  sink.streamFailed();
  return false;
}

// Open, started, final URL, length, then blocks until a read gives nothing
// (complete) or fails (failed); the file is closed in every case.
bool LocalFileFetcher::fetch(const std::string& url, const std::string& base, StreamSink& sink) {
  const std::string resolved = resolve(url, base);
  std::string path;
  if (!localPath(resolved, path)) return NetworkTransferStandIn(resolved, sink);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    sink.streamFailed();
    return false;
  }
  bool ok = sink.streamStarted();
  if (!ok) sink.streamFailed();
  // A plain path is reported as its file URL. A false from streamFinalUrl stops the transfer
  // without another sink call, and fetch still returns true.
  if (ok && sink.streamFinalUrl(startsWithIgnoringCase(resolved, "file://") ? resolved : fileUrl(path))) {
    int64_t size = -1;
    // The length is -1 when seeking or ftell fails.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    sink.streamLength(size);
    std::vector<uint8_t> block(kBlockBytes);
    for (;;) {
      const size_t n = std::fread(block.data(), 1, block.size(), file);
      if (n > 0) sink.streamData(block.data(), n);
      // A short read ends the loop; ferror tells a failure from end of file, and a file of an
      // exact multiple of the block size ends with an empty read.
      if (n < block.size()) {
        if (std::ferror(file)) sink.streamFailed();
        else sink.streamComplete();
        break;
      }
    }
  }
  std::fclose(file);
  return ok;
}

}  // namespace lumora
