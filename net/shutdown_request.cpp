/*
 * Sends the shutdown URL as one blocking libcurl GET, bounded by the settings' time-outs and
 * slow-transfer limit, and reports whether the exchange completed.
 */
#include "net/shutdown_request.h"

#include <curl/curl.h>

#include "base/ascii_text.h"
#include "net/net_fetcher.h"
#include "net/url_record.h"

namespace lumora {
namespace {

// The answer is read and dropped.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool sendShutdownRequest(const std::string& url, const NetSettings& settings) {
  // Without a base a text must name its own scheme.
  if (parseURL(url).kind != UrlKind::Http || url.find("://") == std::string::npos) return false;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgentName);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Only HTTP and HTTPS may be used, and redirects are not followed since no follow option is set.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(settings.lowSpeedBytes));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings.lowSpeedSeconds));
  // Loopback hosts bypass any configured proxy.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
  // CURLE_OK means the exchange completed; an HTTP error status still counts as sent, as no
  // fail-on-error option is set.
  const bool sent = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  return sent;
}

}  // namespace lumora
