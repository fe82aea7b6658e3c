#pragma once
// The native methods of MovieClip.prototype (native class 900), by method
// number: 0 attachMovie, 1 swapDepths, 2 localToGlobal, 3 globalToLocal,
// 4 hitTest, 5 getBounds, 6 getBytesTotal, 7 getBytesLoaded,
// 8 attachAudio, 9 attachVideo, 10 getDepth, 11 setMask, 12 play, 13 stop,
// 14 nextFrame, 15 prevFrame, 16 gotoAndPlay, 17 gotoAndStop,
// 18 duplicateMovieClip, 19 removeMovieClip, 20 startDrag, 21 stopDrag,
// 22 getNextHighestDepth, 23 getInstanceAtDepth, 24 getQMVVersion;
// 200/201 the tabIndex getter and setter, 300/301 those of _lockroot.
//
// Depth spaces. Scripts see stored depth d as d - 16384. Script-made
// instances live from stored depth 16384 up; stored depths from
// kReservedDepth up belong to the player and are never touched here.
#include <cstdint>
#include <string_view>

#include "script/vm/native_class_table.h"
#include "script/vm/script_value.h"

namespace lumora {

struct NativeCallRecord;
class InstanceClip;

constexpr int kClipNativeClass = 900;
constexpr int32_t kReservedDepth = 2130706430;
// Scripts may remove instances from the script offset up to here.
constexpr int32_t kEndRemovableDepth = 1064960;

void clipNatives(NativeCallRecord& call);
inline constexpr NativeClass kClipNatives{kClipNativeClass, "MovieClip", clipNatives};

// A new instance of `source`'s sprite beside it at `storedDepth` (what was
// there goes), with source's matrix, color transform and clip actions;
// null when it cannot be placed.
InstanceClip* duplicateClip(InstanceClip& source, std::string_view name, int32_t storedDepth,
                            const ScriptValue& init);

// A new instance of the player's empty sprite under `parent`, named `name`
// at the script depth `depth`; null when it cannot be placed.
InstanceClip* createEmptyClip(InstanceClip& parent, std::string_view name, const ScriptValue& depth);

// Removes a clip that a script may remove; false when it may not.
bool removeClip(InstanceClip& clip);

}  // namespace lumora
