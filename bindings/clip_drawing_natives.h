#pragma once
// The drawing methods of MovieClip.prototype (native class 901), by method
// number: 0 createEmptyMovieClip, 1 beginFill, 2 beginGradientFill,
// 3 moveTo, 4 lineTo, 5 curveTo, 6 lineStyle, 7 endFill, 8 clear. They
// append to the clip's drawing, which the renderer replays into edges.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kClipDrawingNativeClass = 901;

void clipDrawingNatives(NativeCallRecord& call);
inline constexpr NativeClass kClipDrawingNatives{kClipDrawingNativeClass, "MovieClip drawing",
                                                 clipDrawingNatives};

}  // namespace lumora
