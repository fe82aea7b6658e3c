/*
 * Copies a start record into a channel; fields whose flag is clear keep their current values.
 */
#include "sound/sound_channel.h"

namespace lumora {

void SoundChannel::applyInfo(const SoundInfo& info) {
  // The record's 0x10 no-multiple and 0x20 stop flags become bits 0 and 1 of syncFlags.
  syncFlags = uint8_t(info.flags >> 4);
  if (info.flags & SoundInfo::kHasInPoint) inPoint = info.inPoint;
  if (info.flags & SoundInfo::kHasOutPoint) outPoint = info.outPoint;
  if (info.flags & SoundInfo::kHasLoops) loops = info.loops;
  pointCount = info.pointCount;
  points = info.points;
}

}  // namespace lumora
