/*
 * Maps one clip-event bit to its bit position, then uses that position to pick a handler name from
 * the table below. clipEventHandlerName calls clipEventIndex, so both refuse the same inputs.
 */
#include "core/stage/clip_events.h"

namespace lumora {

namespace {

constexpr const char* kHandlerNames[] = {
    "onLoad",        "onEnterFrame", "onUnload",  "onMouseMove",      "onMouseDown",
    "onMouseUp",     "onKeyDown",    "onKeyUp",   "onData",           "onInitialize",
    "onPress",       "onRelease",    "onReleaseOutside", "onRollOver", "onRollOut",
    "onDragOver",    "onDragOut",    nullptr,     "onConstruct",
};

}  // namespace

int clipEventIndex(uint32_t eventBit) {
  // Zero, and any value with more than one bit set (such as 0x30), gives -1.
  if (eventBit == 0 || (eventBit & (eventBit - 1)) != 0) return -1;
  int index = 0;
  while (!(eventBit & 1)) {
    eventBit >>= 1;
    index++;
  }
  // A bit past the table's last entry gives -1. For example, 0x10 gives index 4, which is
  // "onMouseDown".
  return index < int(sizeof kHandlerNames / sizeof kHandlerNames[0]) ? index : -1;
}

const char* clipEventHandlerName(uint32_t eventBit) {
  int index = clipEventIndex(eventBit);
  return index < 0 ? nullptr : kHandlerNames[index];
}

}  // namespace lumora
