/*
 * Walks the buffer in segments, each lying between two envelope points or before the first or
 * after the last. Each segment's samples are scaled by a level that starts at the segment's value
 * and steps by a fixed slope per frame. The position p advances in 44.1 kHz units by each
 * segment's frames shifted by the format's rate shift, so marks and output frames stay in step.
 */
#include "sound/sound_envelope.h"

#include <algorithm>
#include <cstring>

#include "sound/sound_format.h"

namespace lumora {

namespace {

struct Segment {
  // Fixed point with 15 fractional bits, so a slope smaller than one level step per frame still
  // accumulates.
  int64_t left = 0, right = 0;         // levels × 32768
  int64_t leftSlope = 0, rightSlope = 0;
  int32_t frames = 0;
};

// The level is shifted back to 0..32768 before multiplying: a sample of 10000 at level 16384 ×
// 32768 becomes 10000 × 16384 >> 15 = 5000.
int16_t scale16(int32_t s, int64_t level) { return int16_t((int64_t(s) * (level >> 15)) >> 15); }
uint8_t scale8(int32_t s, int64_t level) { return uint8_t((((s - 128) * (level >> 15)) >> 15) + 128); }

void applySegment(uint8_t*& at, const Segment& seg, uint32_t format) {
  const bool wide = soundIs16Bit(format);
  const bool stereo = soundIsStereo(format);
  int64_t left = seg.left, right = seg.right;
  int64_t leftSlope = seg.leftSlope, rightSlope = seg.rightSlope;
  if (!stereo) {
    left = (left + right) / 2;
    leftSlope = (leftSlope + rightSlope) / 2;
  }
  const int channels = stereo ? 2 : 1;
  const int bytes = wide ? 2 : 1;
  // A segment that stays at zero level is written as silence at once instead of scaling each
  // sample.
  if (leftSlope == 0 && rightSlope == 0 && left == 0 && (!stereo || right == 0)) {
    std::memset(at, soundZeroByte(format), size_t(seg.frames) * channels * bytes);
    at += seg.frames * channels * bytes;
    return;
  }
  for (int32_t f = 0; f < seg.frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const int64_t level = c == 0 ? left : right;
      if (wide) {
        int16_t s;
        std::memcpy(&s, at, 2);
        s = scale16(s, level);
        std::memcpy(at, &s, 2);
      } else {
        *at = scale8(*at, level);
      }
      at += bytes;
    }
    left += leftSlope;
    right += rightSlope;
  }
}

}  // namespace

void applyEnvelope(uint8_t* buffer, int32_t frames, uint32_t format, const EnvelopePoint* points,
                   int count, int64_t p) {
  if (count <= 0) return;
  const int shift = soundRateShift(format);
  uint8_t* at = buffer;
  int32_t remaining = frames;
  int next = 0;  // searched forward from the previous segment's point
  while (remaining > 0) {
    while (next < count && int64_t(points[next].mark) <= p) ++next;
    Segment seg;
    if (next == 0 || next == count) {
      const EnvelopePoint& q = points[next == 0 ? 0 : count - 1];
      seg.left = int64_t(q.left) << 15;
      seg.right = int64_t(q.right) << 15;
      seg.frames = remaining;
    } else {
      const EnvelopePoint& a = points[next - 1];
      const EnvelopePoint& b = points[next];
      // Segment length in output frames: marks 0 and 4410 at 22050 Hz (shift 1) give 2205 frames.
      const int64_t length = (int64_t(b.mark) - a.mark) >> shift;
      if (length <= 0) {
        // Two marks within one output frame: jump to the second point.
        seg.left = int64_t(b.left) << 15;
        seg.right = int64_t(b.right) << 15;
      } else {
        seg.leftSlope = (int64_t(b.left) - a.left) * 32768 / length;
        seg.rightSlope = (int64_t(b.right) - a.right) * 32768 / length;
        // When p is already inside the segment, the starting level is interpolated from how many
        // frames past point a it lies.
        const int64_t into = (p >> shift) - (int64_t(a.mark) >> shift);
        seg.left = into * seg.leftSlope + (int64_t(a.left) << 15);
        seg.right = into * seg.rightSlope + (int64_t(a.right) << 15);
      }
      // At least one frame, so a mark closer than one output frame is passed.
      seg.frames = int32_t(std::clamp<int64_t>((int64_t(b.mark) - p) >> shift, 1, remaining));
    }
    applySegment(at, seg, format);
    remaining -= seg.frames;
    p += int64_t(seg.frames) << shift;
  }
}

}  // namespace lumora
