#pragma once
// A placed object in the display list: a node of the tree stage root ->
// level roots -> instances. Children form a singly linked list sorted by
// ascending depth; in movies of version 5 and earlier two siblings may share
// a depth, the newer one first (drawn beneath the older).
#include <cstdint>
#include <memory>
#include <string>

#include "core/stage/clip_drawing.h"
#include "base/geometry.h"
#include "core/player/sound_transform.h"

namespace lumora {

struct Character;
class DisplayList;
class InstanceObject;
struct InstanceRenderData;
class Timeline;

// Depths 0..16383 belong to the timeline; scripts add this offset to theirs.
constexpr int32_t kScriptDepthOffset = 0x4000;

// The ratio that marks an instance placed by a script.
constexpr uint16_t kScriptPlacedRatio = 0xFFFF;

// State a higher layer keeps for an instance (an edit text field), freed
// with the instance.
struct InstanceExtension {
  virtual ~InstanceExtension() = default;
};

struct Instance {
  DisplayList* owner = nullptr;
  Instance* parent = nullptr;
  Instance* next = nullptr;
  Instance* firstChild = nullptr;
  // The deepest child: scripts mostly place above everything there is, and
  // that must not walk the whole list (the display list keeps it).
  Instance* lastChild = nullptr;

  Character* character = nullptr;  // null for the stage root
  int32_t depth = 0;
  uint16_t ratio = 0;
  InstanceObject* object = nullptr;
  Timeline* timeline = nullptr;

  Matrix matrix;
  ColorTransform colorTransform;
  SoundTransform soundTransform;
  // Edit text: the field's box in twips, from its definition at first and
  // then changed by scripts and auto size.
  Rect bounds;

  bool scriptTransformed = false;
  bool visible = true;
  bool activated = false;
  bool removing = false;
  // The instance's unload has run and it waits at a negative depth for its
  // queued unload handlers; sweepRemovals frees it.
  bool unloaded = false;

  // Render bookkeeping. Whoever changes the matrix, color transform, ratio,
  // character, visibility or depth calls DisplayList::markChanged, so the
  // old and the new device bounds are rendered again. `drawn`: inserted into
  // the rasterizer since the bounds were last refreshed, so its pixels may
  // be on screen. `renderData`: the renderer's cached edges and styles.
  bool changed = true;
  bool drawn = false;
  Rect deviceBounds;  // sub-pixels
  InstanceRenderData* renderData = nullptr;
  // What scripts drew on a sprite instance; made by the first drawing call.
  std::unique_ptr<ClipDrawing> drawing;
  std::unique_ptr<InstanceExtension> extension;

  // Script masks (DisplayList::setScriptMask): the instance whose fills
  // clip this one and its subtree, and the other side of the link. A mask
  // is not drawn itself.
  Instance* scriptMask = nullptr;
  Instance* maskedByScript = nullptr;

  uint16_t clipDepth = 0;
  // Buttons: the display state 0 none, 1 up, 2 over, 3 down, 4 over while
  // pressed outside.
  uint8_t buttonState = 0;
  std::string name;
  int32_t tabIndex = -1;
  int8_t focusRect = -1;

  // Timeline-owned depths replay on a backward goto; script and negative
  // depths survive it.
  bool timelineOwnedDepth() const { return depth >= 0 && depth < kScriptDepthOffset; }
};

}  // namespace lumora
