/*
 * Reads a start record field by field, reading each optional field only when its flag bit is set.
 */
#include "sound/sound_info.h"

#include "format/stream_cursor.h"

namespace lumora {

SoundInfo readSoundInfo(StreamCursor& c) {
  SoundInfo info;
  info.flags = c.readU8();
  if (info.flags & SoundInfo::kHasInPoint) info.inPoint = c.readU32();
  if (info.flags & SoundInfo::kHasOutPoint) info.outPoint = c.readU32();
  if (info.flags & SoundInfo::kHasLoops) info.loops = c.readU16();
  if (info.flags & SoundInfo::kHasEnvelope) {
    const int count = c.readU8();
    for (int i = 0; i < count; ++i) {
      EnvelopePoint p;
      p.mark = c.readU32();
      p.left = c.readU16();
      p.right = c.readU16();
      // Every point is read, so the cursor ends after the record, but only the first 8 are kept.
      if (i < SoundInfo::kMaxEnvelopePoints) info.points[info.pointCount++] = p;
    }
  }
  return info;
}

}  // namespace lumora
