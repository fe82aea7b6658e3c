#pragma once
// The movie kit writes bit fields with the player's own writer.
#include "core/bit_writer.h"

namespace lumora::kit {
using lumora::BitWriter;
using lumora::signedBitWidth;
using lumora::unsignedBitWidth;
}  // namespace lumora::kit
