#pragma once
// Frame references of A_GOTO_FRAME_DYNAMIC, A_WAIT_FOR_FRAME_DYNAMIC and
// A_CALL_FRAME: a number (1-based), a label, or a target path and a frame
// joined by the last colon ("/menu:3", "_root.intro:start").
#include <cstdint>

namespace lumora {

class MovieClip;
class ScriptHost;
class ScriptRuntime;
class ScriptValue;

struct FrameReference {
  MovieClip* clip = nullptr;
  int32_t frame = -1;  // 0-based
  bool valid() const { return clip && frame >= 0; }
};

// Resolves a reference relative to the current clip; invalid when the path
// or the label names nothing, or the frame is negative.
FrameReference resolveFrameReference(ScriptRuntime& rt, ScriptHost& host, MovieClip* current,
                                     const ScriptValue& reference);

}  // namespace lumora
