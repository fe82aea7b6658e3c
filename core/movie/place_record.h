#pragma once
// What a place or move asks for: built by the tag readers (T_PLACE, T_PLACE2)
// and by scripts.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

struct Character;
class InstanceObject;
class Timeline;

enum PlaceFlags : uint8_t {
  kPlaceMove = 0x01,
  kPlaceHasCharacter = 0x02,
  kPlaceHasMatrix = 0x04,
  kPlaceHasColorTransform = 0x08,
  kPlaceHasRatio = 0x10,
  kPlaceHasName = 0x20,
  kPlaceHasClipDepth = 0x40,
  kPlaceHasClipActions = 0x80,
};

struct PlaceRecord {
  Matrix matrix;
  ColorTransform colorTransform;
  uint8_t flags = 0;
  Character* character = nullptr;
  Timeline* timeline = nullptr;
  int32_t depth = 0;
  uint16_t ratio = 0;
  uint16_t clipDepth = 0;
  bool scriptTransformed = false;
  const char* name = nullptr;  // NUL-terminated, inside the movie buffer
  const uint8_t* clipActions = nullptr;
  uint32_t clipActionsLength = 0;
  int version = 0;
  InstanceObject* initialObject = nullptr;
};

}  // namespace lumora
