#pragma once
// Stand-in for the security sandbox until it exists: the domain of a movie
// and whether it runs with local-file rights, both read from its URL. Every
// local file (and a movie with no URL) shares the one local domain; a
// network movie's domain is its scheme and host. Only file URLs have
// local-file rights: a movie of unknown origin does not.
#include <string>
#include <string_view>

namespace lumora {

std::string securityDomainStandIn(std::string_view url);
bool localFileContextStandIn(std::string_view url);

}  // namespace lumora
