#pragma once
// Where a line may break between two characters, and which characters end
// words for selection and Control+arrow moves.
#include <cstdint>

namespace lumora {

// A break is allowed between p and n (UTF-16 text of version 6 and later).
bool canBreakBetween(uint32_t p, uint32_t n);

// Line breaks, spaces, hyphens and characters after which a line may break.
bool isWordBoundary(uint32_t c, uint32_t next);

}  // namespace lumora
