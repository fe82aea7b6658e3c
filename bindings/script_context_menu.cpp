/*
 * Builds the player's context menu from script menu objects and runs their handlers. findMenu
 * walks from the top clip under a stage point up through its parents to the first clip whose
 * "menu" property is an object, falling back to level 0's root. prepare calls the menu's onSelect,
 * finds the menu again, and reads its built-in item flags and custom items; select later re-finds
 * the menu at the point prepare saved and calls the chosen item's onSelect. Handlers get the clip
 * and the menu or item object, and the player's queued actions run right after.
 */
#include "bindings/script_context_menu.h"

#include <string>

#include "core/stage/hit_testing.h"
#include "core/player/player.h"
#include "script/vm/array_object.h"
#include "script/vm/atom.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/script_object.h"

namespace lumora {

namespace {

// A null object gives undefined.
ScriptValue property(ScriptRuntime& rt, ScriptObject* object, const char* name) {
  return object ? object->get(rt, Atom::intern(name).get()) : ScriptValue();
}

// Only a boolean value sets a built-in key; a missing or other value leaves it unset.
std::optional<bool> booleanKey(ScriptRuntime& rt, ScriptObject* object, const char* name) {
  ScriptValue v = property(rt, object, name);
  if (!v.isBoolean()) return std::nullopt;
  return v.asBoolean();
}

// Calls `function` with (clip, object) as its arguments and `object` as
// this, then runs what it queued.
void callHandler(PlayerScripts& scripts, const ScriptValue& function, ScriptObject* object,
                 MovieClip* clip) {
  ScriptRuntime& rt = scripts.runtime();
  const ScriptValue args[2] = {clip ? ScriptValue::clip(clip) : ScriptValue(), ScriptValue::object(object)};
  ScriptValue ignored;
  callFunction(rt, function, ScriptValue::object(object), std::span<const ScriptValue>(args, 2), ignored, clip);
  // Runs what the handler queued before the menu is read again.
  scripts.player().runActions();
}

}  // namespace

ScriptObject* ScriptContextMenuSource::findMenu(int32_t x, int32_t y, MovieClip*& clip) {
  Player& player = scripts_.player();
  ScriptRuntime& rt = scripts_.runtime();
  // With nothing under the point the walk starts at level 0's root.
  Instance* under = topClipAt(player, player.input().stagePoint(x, y));
  if (!under) under = player.level0().root;
  clip = nullptr;
  for (Instance* at = under; at; at = at->parent) {
    InstanceClip* c = InstanceClip::of(at);
    if (!c) continue;
    // clip keeps the nearest script clip, even when the menu is found on an ancestor.
    if (!clip) clip = c;
    ScriptValue menu = property(rt, c->scriptObject(), "menu");
    if (menu.isObject()) return menu.asObject();
  }
  // With no menu on the chain, the root's menu is used, and clip stays the nearest clip or becomes
  // the root.
  InstanceClip* root = InstanceClip::of(player.level0().root);
  if (!root) return nullptr;
  if (!clip) clip = root;
  ScriptValue menu = property(rt, root->scriptObject(), "menu");
  return menu.isObject() ? menu.asObject() : nullptr;
}

bool ScriptContextMenuSource::prepare(int32_t x, int32_t y, BuiltInItems& builtIn,
                                      std::vector<CustomMenuItem>& custom) {
  x_ = x;
  y_ = y;
  MovieClip* clip = nullptr;
  ScriptObject* menu = findMenu(x, y, clip);
  if (!menu) return false;
  ScriptRuntime& rt = scripts_.runtime();
  ScriptValue onSelect = property(rt, menu, "onSelect");
  if (onSelect.isObject()) callHandler(scripts_, onSelect, menu, clip);
  // The handler may have replaced the menu.
  menu = findMenu(x, y, clip);
  if (!menu) return false;

  ScriptValue items = property(rt, menu, "builtInItems");
  if (items.isObject()) {
    ScriptObject* o = items.asObject();
    builtIn.zoom = booleanKey(rt, o, "zoom");
    builtIn.quality = booleanKey(rt, o, "quality");
    builtIn.play = booleanKey(rt, o, "play");
    builtIn.loop = booleanKey(rt, o, "loop");
    builtIn.rewind = booleanKey(rt, o, "rewind");
    builtIn.forwardBack = booleanKey(rt, o, "forward_back");
    builtIn.print = booleanKey(rt, o, "print");
  }
  ScriptValue list = property(rt, menu, "customItems");
  if (isArray(list)) {
    ScriptValue length = property(rt, list.asObject(), "length");
    // The length is clamped to kMaxCustomMenuItems and truncated; a non-number or non-positive
    // length gives zero, and 3.7 gives 3.
    const int count = length.isNumber() && length.asNumber() > 0
                          ? int(length.asNumber() < kMaxCustomMenuItems ? length.asNumber() : kMaxCustomMenuItems)
                          : 0;
    for (int i = 0; i < count; ++i) {
      ScriptValue entry = property(rt, list.asObject(), std::to_string(i).c_str());
      // Entries that are not objects or lack a string caption are skipped, but source keeps the
      // array index so select finds the same entry.
      if (!entry.isObject()) continue;
      ScriptValue caption = property(rt, entry.asObject(), "caption");
      if (!caption.isString()) continue;
      CustomMenuItem item;
      item.caption = toText(rt, caption);
      item.separatorBefore = toBoolean(rt, property(rt, entry.asObject(), "separatorBefore"));
      item.enabled = toBoolean(rt, property(rt, entry.asObject(), "enabled"));
      item.visible = toBoolean(rt, property(rt, entry.asObject(), "visible"));
      item.source = i;
      custom.push_back(item);
    }
  }
  return true;
}

// Uses the point saved by prepare and reads customItems again, so changes made since then are
// seen; an index no longer holding an object does nothing.
void ScriptContextMenuSource::select(int source) {
  MovieClip* clip = nullptr;
  ScriptObject* menu = findMenu(x_, y_, clip);
  if (!menu) return;
  ScriptRuntime& rt = scripts_.runtime();
  ScriptValue list = property(rt, menu, "customItems");
  if (!isArray(list)) return;
  ScriptValue entry = property(rt, list.asObject(), std::to_string(source).c_str());
  if (!entry.isObject()) return;
  callHandler(scripts_, property(rt, entry.asObject(), "onSelect"), entry.asObject(), clip);
}

}  // namespace lumora
