/*
 * Fetches one URL whole into memory through libcurl, blocking until the transfer ends.
 * downloadWhole sets up an easy handle and runs it, and collect appends each received block to the
 * result's bytes until a size cap is hit. On failure, reasonFor turns the curl code, the last HTTP
 * status and the cap flag into a sentence. The Body record is the state that the call and the
 * write callback share.
 */
#include "net/whole_download.h"

#include <curl/curl.h>

#include "net/net_fetcher.h"

namespace lumora {

namespace {

// Handed to libcurl as the write target; tooLarge survives the transfer so the reason can tell an
// exceeded cap from other write errors.
struct Body {
  std::vector<uint8_t>* bytes;
  size_t maxBytes;
  bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<Body*>(target);
  const size_t n = size * count;
  // Refusing the whole block and returning 0 (not n) makes libcurl abort the transfer with a write
  // error. The bytes already kept are cleared by downloadWhole.
  if (body->bytes->size() + n > body->maxBytes) {
    body->tooLarge = true;
    return 0;
  }
  body->bytes->insert(body->bytes->end(), data, data + n);
  return n;
}

std::string reasonFor(CURLcode result, long status, int32_t limitSeconds, const Body& body) {
  // Checked before the curl code, which for a cap overrun is only a generic write error. The limit
  // is shown in whole megabytes: a 256 MB cap (268435456 bytes) shifted right by 20 reads "256".
  if (body.tooLarge) return "the movie is larger than " + std::to_string(body.maxBytes >> 20) + " MB";
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
    case CURLE_COULDNT_CONNECT: return "connection refused";
    case CURLE_OPERATION_TIMEDOUT: return "timed out after " + std::to_string(limitSeconds) + " seconds";
    case CURLE_HTTP_RETURNED_ERROR: return "the server answered HTTP status " + std::to_string(status);
    case CURLE_UNSUPPORTED_PROTOCOL: return "this kind of address cannot be opened";
    default: return curl_easy_strerror(result);
  }
}

}  // namespace

WholeDownload downloadWhole(const std::string& url, const NetSettings& settings, int32_t limitSeconds,
                            size_t maxBytes) {
  WholeDownload result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.reason = "the network is not available";
    return result;
  }
  Body body{&result.bytes, maxBytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgentName);
  // Keeps libcurl from using signals for its time-outs, since this runs on a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Redirects are held to the same three schemes, so a server cannot send the transfer to a local
  // file; other schemes end with CURLE_UNSUPPORTED_PROTOCOL.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(settings.maxRedirects));
  // Turns an HTTP status of 400 or above into CURLE_HTTP_RETURNED_ERROR instead of a successful
  // body, which is what gives the status message.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs));
  // Limits the whole transfer including redirects; the connect limit above applies to each
  // connection on its own.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(limitSeconds));
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // Read before cleanup, while the handle is still valid. After redirects it is the status of the
  // last response.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  result.ok = code == CURLE_OK;
  if (!result.ok) {
    result.reason = reasonFor(code, status, limitSeconds, body);
    // A failed or cut-off transfer hands back no partial body.
    result.bytes.clear();
  }
  return result;
}

}  // namespace lumora
