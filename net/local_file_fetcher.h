#pragma once
// Transfers of local files: a file URL (or a plain path) resolved against
// the URL of the movie that asks, read to the end at once in blocks of
// 65,536 bytes. Network URLs (http, https, ftp and the rest) arrive with the
// network transfers; until then NetworkTransferStandIn fails them the way a
// missing file fails.
#include <string>

#include "core/movie/url_stream.h"

namespace lumora {

class LocalFileFetcher : public UrlFetcher {
 public:
  static constexpr size_t kBlockBytes = 65536;

  bool fetch(const std::string& url, const std::string& base, StreamSink& sink) override;
  std::string resolve(const std::string& url, const std::string& base) override;

  // "file://" and the path with "%", space and bytes outside printable
  // ASCII escaped; the way back decodes "%XX".
  static std::string fileUrl(const std::string& absolutePath);
  static bool localPath(const std::string& url, std::string& path);
};

// Every network transfer fails until the network layer arrives.
bool NetworkTransferStandIn(const std::string& url, StreamSink& sink);

}  // namespace lumora
