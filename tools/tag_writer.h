#pragma once
// The movie kit writes tag headers with the player's own writer.
#include "core/tag_writer.h"

namespace lumora::kit {
using lumora::appendTag;
using lumora::appendTagHeader;
using lumora::tagNeedsLongHeader;
}  // namespace lumora::kit
