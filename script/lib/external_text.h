#pragma once
// Text that arrives from outside the movie (loaded variables, XML documents,
// text files): a byte-order mark selects UTF-16 or UTF-8; without one the
// text is UTF-8 for movies of version 6 and later unless System.useCodepage
// is set, and system code page text otherwise.
#include <string_view>

#include "script/vm/script_string.h"

namespace lumora {

class ScriptRuntime;

ScriptStringRef decodeExternalText(std::string_view bytes, int receivingVersion, bool useCodepage);

// System.useCodepage as scripts set it: the `useCodepage` property of the
// `System` object in _global, converted to a boolean.
bool systemUsesCodepage(ScriptRuntime& rt);

}  // namespace lumora
