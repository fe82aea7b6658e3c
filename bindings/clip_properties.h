#pragma once
// The numbered clip properties of A_GET_PROPERTY and A_SET_PROPERTY and of
// dot syntax ("_x" is 0 ... "_ymouse" is 21).
#include <string_view>

namespace lumora {

enum ClipProperty : int {
  kPropX = 0,
  kPropY = 1,
  kPropXScale = 2,
  kPropYScale = 3,
  kPropCurrentFrame = 4,
  kPropTotalFrames = 5,
  kPropAlpha = 6,
  kPropVisible = 7,
  kPropWidth = 8,
  kPropHeight = 9,
  kPropRotation = 10,
  kPropTarget = 11,
  kPropFramesLoaded = 12,
  kPropName = 13,
  kPropDropTarget = 14,
  kPropUrl = 15,
  kPropHighQuality = 16,
  kPropFocusRect = 17,
  kPropSoundBufTime = 18,
  kPropQuality = 19,
  kPropXMouse = 20,
  kPropYMouse = 21,
  kClipPropertyCount = 22,
};

// The index of a clip property name ("_x", "_Rotation" ...: the underscore,
// then the name ASCII case-insensitively in every version), or -1.
int clipPropertyIndex(std::string_view name);

// The property's script name ("_x"), or null for an unknown index.
const char* clipPropertyName(int index);

}  // namespace lumora
