#pragma once
// One document fetched whole, for a movie named by URL on the command line
// or in Open Location: the bytes, or a reason a person can act on
// (connection refused, host not found, the HTTP status, a time-out).
// It blocks until the transfer ends, so the window runs it on a worker
// thread that only hands the result back.
#include <cstdint>
#include <string>
#include <vector>

#include "net/net_settings.h"

namespace lumora {

struct WholeDownload {
  bool ok = false;
  std::vector<uint8_t> bytes;
  // When not ok: what happened, without the URL.
  std::string reason;
};

// The whole transfer gives up after `limitSeconds`; bodies larger than
// `maxBytes` fail.
WholeDownload downloadWhole(const std::string& url, const NetSettings& settings, int32_t limitSeconds,
                            size_t maxBytes);

}  // namespace lumora
