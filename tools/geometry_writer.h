#pragma once
// The movie kit writes encoded geometry with the player's own writers.
#include "core/geometry_writer.h"
#include "tools/bit_writer.h"

namespace lumora::kit {
using lumora::EncodedMatrix;
using lumora::writeColor;
using lumora::writeColorTransform;
using lumora::writeMatrix;
using lumora::writeRect;
}  // namespace lumora::kit
