// Opcodes that act on clips and on the player: frame navigation, targets,
// numbered properties, duplication and removal, drag, URL requests,
// quality and sound. Clips are reached through the MovieClip interface and
// paths through the ScriptHost; an action that needs a target does nothing
// when the current target is none.
#include "script/vm/action_context.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/action_payloads.h"
#include "script/vm/conversions.h"
#include "script/vm/frame_reference.h"
#include "script/vm/movie_clip.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {
namespace {

// Depths that scripts may remove: the dynamic range above the timeline's.
constexpr int32_t kFirstDynamicDepth = 16384;
// Removal uses the half-open range from kFirstDynamicDepth up to kEndDynamicDepth: depth 16384 can
// be removed, while 16383 and 1064960 cannot.
constexpr int32_t kEndDynamicDepth = 1064960;

// The clip at a path relative to the current target; empty: the target.
MovieClip* clipAtPath(OpcodeStep& step, const ScriptValue& pathValue) {
  // A clip value is used as it is, without turning it into text; any other value becomes a path,
  // and an empty path gives the current target, which may itself be null.
  if (MovieClip* clip = pathValue.asClip()) return clip;
  std::string path = toText(step.rt, pathValue);
  if (path.empty()) return step.target;
  return step.interp.host().resolveTarget(step.target, path);
}

void doNextFrame(OpcodeStep& step) {
  // The second argument is the play flag, which the dynamic goto fills from kGotoPlay; here it is
  // false.
  if (step.target) step.target->gotoFrame(step.target->currentFrame() + 1, false);
}

void doPrevFrame(OpcodeStep& step) {
  // On frame 0 nothing happens, so the frame number never goes below zero.
  if (step.target && step.target->currentFrame() > 0) step.target->gotoFrame(step.target->currentFrame() - 1, false);
}

void doPlay(OpcodeStep& step) {
  if (step.target) step.target->play();
}

void doStop(OpcodeStep& step) {
  if (step.target) step.target->stop();
}

void doToggleQuality(OpcodeStep& step) { step.interp.host().toggleQuality(); }

void doStopSounds(OpcodeStep& step) { step.interp.host().stopSounds(); }

void doGotoFrame(OpcodeStep& step) {
  const uint16_t frame = step.payload().u16();
  if (step.target) step.target->gotoFrame(frame, false);
}

void doGotoLabel(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  std::string_view label = in.string();
  // The label is read first; then a truncated payload or a missing target does nothing.
  if (!step.target || in.failed()) return;
  int32_t frame = step.target->frameOfLabel(label);
  // A negative result from frameOfLabel means there is no such label, and the target stays where
  // it is.
  if (frame >= 0) step.target->gotoFrame(frame, false);
}

void doGotoFrameDynamic(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  const uint8_t flags = in.u8();
  // The bias is read only when its flag bit is set, and it is added to the resolved frame: a
  // reference to frame 3 with bias 10 goes to frame 13.
  const uint16_t bias = (flags & kGotoSceneBias) ? in.u16() : 0;
  FrameReference ref = resolveFrameReference(step.rt, step.interp.host(), step.target, step.pop());
  if (!ref.valid()) return;
  ref.clip->gotoFrame(ref.frame + bias, (flags & kGotoPlay) != 0);
}

// A frame not yet loaded skips the next records.
void doWaitForFrame(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  const uint16_t frame = in.u16();
  const uint8_t skip = in.u8();
  // Skipping needs a frame strictly past framesLoaded: frame 5 with 5 frames loaded runs on, while
  // frame 6 sets skipCount to the payload's count.
  if (step.target && frame > step.target->framesLoaded()) step.cx.skipCount = skip;
}

void doWaitForFrameDynamic(OpcodeStep& step) {
  const uint8_t skip = step.payload().u8();
  FrameReference ref = resolveFrameReference(step.rt, step.interp.host(), step.target, step.pop());
  // An invalid reference leaves skipCount untouched, so the following records run.
  if (ref.valid() && ref.frame > ref.clip->framesLoaded()) step.cx.skipCount = skip;
}

// Paths resolve from the list's default target, never from an earlier
// explicit one; an empty path switches the explicit target off.
void setTarget(OpcodeStep& step, std::string_view path, bool dynamic) {
  ActionContext& cx = step.cx;
  if (path.empty()) {
    cx.explicitTargetSet = false;
    cx.explicitTarget = RefPtr<ClipHandle>();
    return;
  }
  ScriptHost& host = step.interp.host();
  MovieClip* clip = dynamic ? host.resolveTargetDynamic(cx.defaultClip(), path) : host.resolveTarget(cx.defaultClip(), path);
  // The explicit target is held as a handle rather than a clip pointer. A path that finds no clip
  // still sets explicitTargetSet, with an empty handle, unlike an empty path, which switches it
  // off.
  cx.explicitTarget = clip ? RefPtr<ClipHandle>(clip->handle()) : RefPtr<ClipHandle>();
  cx.explicitTargetSet = true;
}

void doSetTarget(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  std::string_view path = in.string();
  setTarget(step, path, false);
}

void doSetTargetDynamic(OpcodeStep& step) { setTarget(step, toText(step.rt, step.pop()), true); }

void doGetProperty(OpcodeStep& step) {
  // The property index is on top and the path is below it. Both are popped, and one value is
  // always pushed, undefined when no clip is found.
  const int index = toInteger(step.rt, step.pop());
  MovieClip* clip = clipAtPath(step, step.pop());
  ScriptValue value;
  if (clip) clip->getProperty(index, value);
  step.push(std::move(value));
}

void doSetProperty(OpcodeStep& step) {
  // From the bottom, the stack holds path, index and value, so the value comes off first; when no
  // clip is found, the value is dropped.
  ScriptValue value = step.pop();
  const int index = toInteger(step.rt, step.pop());
  if (MovieClip* clip = clipAtPath(step, step.pop())) clip->setProperty(index, value);
}

void doCloneSprite(OpcodeStep& step) {
  // Depth, name and source are all popped even when the source is missing or the depth is
  // negative, so the stack always loses three values.
  const int32_t depth = toInteger(step.rt, step.pop());
  std::string name = toText(step.rt, step.pop());
  MovieClip* source = clipAtPath(step, step.pop());
  if (source && depth >= 0) source->duplicate(name, depth);
}

void doRemoveSprite(OpcodeStep& step) {
  MovieClip* clip = clipAtPath(step, step.pop());
  if (!clip) return;
  const int32_t depth = clip->depth();
  // Only clips in the dynamic depth range are removed; timeline clips below 16384 stay.
  if (depth >= kFirstDynamicDepth && depth < kEndDynamicDepth) clip->remove();
}

void doStartDrag(OpcodeStep& step) {
  DragRequest drag;
  ScriptValue target = step.pop();
  drag.lockCenter = toBoolean(step.rt, step.pop());
  // The constraint is on only for a value of exactly 1, and the four bounds are popped only then,
  // y2 first, so they were pushed as x1, y1, x2, y2.
  drag.constrained = toInteger(step.rt, step.pop()) == 1;
  if (drag.constrained) {
    drag.y2 = toInteger(step.rt, step.pop());
    drag.x2 = toInteger(step.rt, step.pop());
    drag.y1 = toInteger(step.rt, step.pop());
    drag.x1 = toInteger(step.rt, step.pop());
  }
  // The drag target is resolved only after all operands are popped, and a path that finds no clip
  // starts no drag.
  drag.clip = clipAtPath(step, target);
  if (drag.clip) step.interp.host().startDrag(drag);
}

void doEndDrag(OpcodeStep& step) { step.interp.host().endDrag(); }

void doGetUrl(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  UrlRequest request;
  request.url = in.string();
  request.target = in.string();
  request.clip = step.target;
  step.interp.host().getUrl(request);
}

void doGetUrlDynamic(OpcodeStep& step) {
  const uint8_t flags = step.payload().u8();
  // The target is on top, so the URL was pushed first.
  std::string target = toText(step.rt, step.pop());
  std::string url = toText(step.rt, step.pop());
  UrlRequest request;
  request.url = url;
  request.target = target;
  request.clip = step.target;
  request.flags = flags;
  step.interp.host().getUrl(request);
}

void doTargetPath(OpcodeStep& step) {
  ScriptValue value = step.pop();
  // Only a clip value yields a path; any other value, text included, gives undefined.
  if (MovieClip* clip = value.asClip())
    step.push(ScriptValue::string(ScriptString::make(clip->dotPath(), step.cx.version)));
  else
    step.push(ScriptValue());
}

// The frame's lists run now, in a context of their own, before this list
// goes on.
void doCallFrame(OpcodeStep& step) {
  ScriptValue reference = step.pop();
  // The reference is popped before the call check, so it leaves the stack even when no call may be
  // made.
  if (!step.interp.mayCall()) return;
  std::string text = toText(step.rt, reference);
  MovieClip* clip = nullptr;
  std::vector<std::span<const uint8_t>> lists;
  // frameActions fills in the clip and its action lists; a failed lookup or a missing clip runs
  // nothing.
  if (!step.interp.host().frameActions(step.target, text, clip, lists) || !clip) return;
  step.interp.runCalledLists(clip, lists);
}

}  // namespace

void registerClipOpcodes(OpcodeHandlerTable& table) {
  table.set(A_NEXT_FRAME, doNextFrame);
  table.set(A_PREV_FRAME, doPrevFrame);
  table.set(A_PLAY, doPlay);
  table.set(A_STOP, doStop);
  table.set(A_TOGGLE_QUALITY, doToggleQuality);
  table.set(A_STOP_SOUNDS, doStopSounds);
  table.set(A_GOTO_FRAME, doGotoFrame);
  table.set(A_GOTO_LABEL, doGotoLabel);
  table.set(A_GOTO_FRAME_DYNAMIC, doGotoFrameDynamic);
  table.set(A_WAIT_FOR_FRAME, doWaitForFrame);
  table.set(A_WAIT_FOR_FRAME_DYNAMIC, doWaitForFrameDynamic);
  table.set(A_SET_TARGET, doSetTarget);
  table.set(A_SET_TARGET_DYNAMIC, doSetTargetDynamic);
  table.set(A_GET_PROPERTY, doGetProperty);
  table.set(A_SET_PROPERTY, doSetProperty);
  table.set(A_CLONE_SPRITE, doCloneSprite);
  table.set(A_REMOVE_SPRITE, doRemoveSprite);
  table.set(A_START_DRAG, doStartDrag);
  table.set(A_END_DRAG, doEndDrag);
  table.set(A_GET_URL, doGetUrl);
  table.set(A_GET_URL_DYNAMIC, doGetUrlDynamic);
  table.set(A_TARGET_PATH, doTargetPath);
  table.set(A_CALL_FRAME, doCallFrame);
}

}  // namespace lumora
