#pragma once
// Custom request headers of data objects, folded into the content-type
// text that travels with post data: the content type, then for each kept
// header CR LF, the name, ": " and the value.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

// Pairs with an empty value or a reserved name are dropped; a later pair
// replaces an earlier one of the same name (ASCII case-insensitive); a
// "Content-type" pair replaces the content type. The lines come out in
// the reverse order of the names' first appearance.
std::string requestContentType(std::string_view contentType,
                               const std::vector<std::pair<std::string, std::string>>& headers);

// Whether a header name may not be set by a movie.
bool reservedHeaderName(std::string_view name);

}  // namespace lumora
