#pragma once
// Clip events: the bits of clip-action records and the handler each one
// calls from version 6. The method index of a handler call is the bit's
// position.
#include <cstdint>

#include "core/movie/movie_host.h"

namespace lumora {

enum : uint32_t {
  kClipEventEnterFrame = 0x2,
  kClipEventUnload = 0x4,
  kClipEventMouseMove = 0x8,
  kClipEventMouseDown = 0x10,
  kClipEventMouseUp = 0x20,
  kClipEventKeyDown = 0x40,
  kClipEventKeyUp = 0x80,
  kClipEventInitialize = 0x200,
  kClipEventPress = 0x400,
  kClipEventRelease = 0x800,
  kClipEventReleaseOutside = 0x1000,
  kClipEventRollOver = 0x2000,
  kClipEventRollOut = 0x4000,
  kClipEventDragOver = 0x8000,
  kClipEventDragOut = 0x10000,
  kClipEventKeyPress = 0x20000,
  kClipEventConstruct = 0x40000,
};

// Delivered at most once per frame of a timeline.
constexpr uint32_t kOncePerFrameEvents = 0x40307;

// "onLoad" for 0x1 ..., or null (keyPress has no handler).
const char* clipEventHandlerName(uint32_t eventBit);

// Position of the single bit, or -1.
int clipEventIndex(uint32_t eventBit);

}  // namespace lumora
