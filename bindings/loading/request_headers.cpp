/*
 * Filters custom header pairs against a fixed list of reserved names and against line breaks, then
 * joins the pairs that survive to the content type.
 */
#include "bindings/loading/request_headers.h"

#include "base/ascii_text.h"

namespace lumora {
namespace {

constexpr std::string_view kReserved[] = {
    "Accept-Ranges",  "Age",     "Allow",          "Allowed",      "Connection",         "Content-Length",
    "Content-Location", "Content-Range", "ETag",   "Host",         "Last-Modified",      "Location",
    "Max-Forwards",   "Proxy-Authenticate", "Proxy-Authorization", "Public", "Range",    "Retry-After",
    "Server",         "TE",      "Trailer",        "Transfer-Encoding", "Upgrade",       "URI",
    "Vary",           "Via",     "Warning",        "WWW-Authenticate"};


// A line break inside a name or value would let a movie write header
// lines of its own choosing.
bool breaksLines(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool reservedHeaderName(std::string_view name) {
  for (std::string_view reserved : kReserved) {
    if (equalsIgnoringCase(name, reserved)) return true;
  }
  return false;
}

std::string requestContentType(std::string_view contentType,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string type(contentType.empty() ? "application/x-www-form-urlencoded" : contentType);
  // The content type is cut at its first CR or LF, so it cannot add a header line of its own.
  type = type.substr(0, type.find_first_of("\r\n"));
  std::vector<std::pair<std::string, std::string>> kept;  // by first appearance
  for (const auto& [name, value] : headers) {
    // Pairs with an empty name or value, or with CR or LF in either, are skipped before the
    // Content-type check, so such a pair cannot set the type either.
    if (name.empty() || value.empty() || reservedHeaderName(name) || breaksLines(name) || breaksLines(value)) continue;
    if (equalsIgnoringCase(name, "Content-type")) {
      type = value;
      continue;
    }
    bool replaced = false;
    // For example, X-A:1, X-B:2 and x-a:3 keep the name X-A with value 3 and X-B with value 2.
    // They come out as the type, then X-B: 2, then X-A: 3.
    for (auto& entry : kept) {
      if (!equalsIgnoringCase(entry.first, name)) continue;
      entry.second = value;
      replaced = true;
    }
    if (!replaced) kept.emplace_back(name, value);
  }
  std::string out = type;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    out += "\r\n";
    out += it->first;
    out += ": ";
    out += it->second;
  }
  return out;
}

}  // namespace lumora
