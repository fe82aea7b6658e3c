#pragma once
// Who may send host commands ("QXCommand:" URLs) and open URLs of a
// scripting scheme: everyone (the projector's default), nobody, or only
// movies from level 0's domain. A level 0 loaded over a secure connection
// only trusts callers loaded the same way.
#include <string_view>

namespace lumora {

enum class HostCommandPermission : int { Always = 0, Never = 1, SameDomain = 2 };

bool hostCommandAllowed(HostCommandPermission permission, std::string_view callerUrl,
                        std::string_view level0Url);

// A scheme of at least six characters ending in "script" (a browser
// scripting scheme), ASCII case-insensitive.
bool isScriptingSchemeUrl(std::string_view url);

}  // namespace lumora
