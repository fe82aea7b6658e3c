#pragma once
// The native methods of MovieClipLoader (native class 112), by number:
//   0 the constructor, 100 loadClip, 101 getProgress, 102 unloadClip.
// Listeners hear "onLoadStart", "onLoadProgress", "onLoadComplete",
// "onLoadError" and "onLoadInit" through the loader's broadcastMessage.
#include <cstdint>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kMovieClipLoaderNativeClass = 112;
// The object kind that marks a loader made by the constructor.
constexpr uint16_t kMovieClipLoaderObject = 112;

void movieClipLoaderNatives(NativeCallRecord& call);
inline constexpr NativeClass kMovieClipLoaderNatives{kMovieClipLoaderNativeClass, "MovieClipLoader",
                                                     movieClipLoaderNatives};

}  // namespace lumora
