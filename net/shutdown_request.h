#pragma once
// The request a movie asks for when the player closes (System.shutdownURL):
// one plain GET of an absolute HTTP or HTTPS URL, sent while the player
// waits, as HTTP/1.0 with no headers of ours and nothing cached; the answer
// is read and thrown away. It is the one transfer that blocks, so the
// transfer time-outs of the settings bound it.
#include <string>

#include "net/net_settings.h"

namespace lumora {

// False when the URL is not an absolute HTTP or HTTPS URL or the request
// failed.
bool sendShutdownRequest(const std::string& url, const NetSettings& settings = {});

}  // namespace lumora
