/*
 * Turns a frame reference value into a clip and a 0-based frame, splitting a target path from the
 * frame at the last colon.
 */
#include "script/vm/frame_reference.h"

#include "script/vm/conversions.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"

namespace lumora {

FrameReference resolveFrameReference(ScriptRuntime& rt, ScriptHost& host, MovieClip* current,
                                     const ScriptValue& reference) {
  FrameReference result;
  if (reference.isNumber()) {
    result.clip = current;
    // Numbers are 1-based: 3 gives frame 2, and 0 gives -1, which is invalid.
    result.frame = toInteger(rt, reference) - 1;
    return result;
  }
  std::string text = toText(rt, reference);
  std::string_view frame = text;
  result.clip = current;
  // A reference without a colon names a frame of the current clip.
  if (size_t colon = frame.rfind(':'); colon != std::string_view::npos) {
    std::string_view path = frame.substr(0, colon);
    frame = frame.substr(colon + 1);
    // An empty path, as in ":3", means the current clip.
    result.clip = path.empty() ? current : host.resolveTarget(current, path);
  }
  // A path that resolves to no clip leaves clip null and frame -1.
  if (!result.clip) return result;
  int32_t n = 0;
  // "/menu:3" gives the clip at /menu and frame 2. Text that does not parse as a decimal integer
  // is looked up as a label.
  if (parseIntegerText(frame, 10, n)) {
    result.frame = n - 1;
  } else {
    result.frame = result.clip->frameOfLabel(frame);
  }
  return result;
}

}  // namespace lumora
