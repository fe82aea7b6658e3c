#pragma once
// Frames as PNG files: the view's colors as red, green, blue bytes with
// alpha 255, as a screen shows them.
#include <string>

#include "render/image/frame_buffer.h"

namespace lumora {

// False (and a reason in *error when given) when the file cannot be written.
bool writePng(const FrameBuffer& frame, const std::string& path, std::string* error = nullptr);

}  // namespace lumora
