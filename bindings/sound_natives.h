#pragma once
// The native methods of Sound (native class 500), by number:
//   0 getPan, 1 getTransform, 2 getVolume, 3 setPan, 4 setTransform,
//   5 setVolume, 6 stop, 7 attachSound, 8 start, 9 getDuration,
//   10 setDuration, 11 getPosition, 12 setPosition, 13 loadSound,
//   14 getBytesLoaded, 15 getBytesTotal, 16 the constructor, 32 the id3
//   getter.
// A Sound object is bound to a target clip named by a string, or to the
// whole movie; its transform methods act on that clip's sound transform
// (the movie-wide one without a target).
#include <cstdint>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kSoundNativeClass = 500;
constexpr uint16_t kSoundObject = 500;

void soundNatives(NativeCallRecord& call);
inline constexpr NativeClass kSoundNatives{kSoundNativeClass, "Sound", soundNatives};

}  // namespace lumora
