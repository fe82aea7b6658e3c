// Selection: the keyboard focus and the selection of the focused field.
#include <algorithm>

#include "core/input/button_tracking.h"
#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "core/stage/instance_paths.h"
#include "core/player/player.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/input_natives.h"
#include "bindings/instance_clip.h"
#include "script/vm/native_arguments.h"
#include "bindings/player_scripts.h"
#include "bindings/script_embedder.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

// Null-safe: false for a null instance or for one without a character.
bool isKind(const Instance* i, CharacterKind kind) { return i && i->character && i->character->kind == kind; }
bool isField(const Instance* i) { return isKind(i, CharacterKind::EditText); }

// The version of the timeline's movie, else of the character's movie, else 7 when neither is
// known.
int movieVersionOf(const Instance& i) {
  if (i.timeline && i.timeline->movie) return i.timeline->movie->version;
  return i.character && i.character->movie ? i.character->movie->version : 7;
}

Instance* focusedField(Player& player) {
  Instance* focus = player.input().focus();
  return isField(focus) ? focus : nullptr;
}

// Where a field's variable lives: the clip its path names from the field's
// parent ("a.b", "/a:b"), or the parent itself for a plain name.
struct VariableHome {
  Instance* clip = nullptr;
  std::string name;
};

// The split is at the last '.', ':' or '/'. For "a.b" the name is "b" and "a" is resolved from the
// field's parent; for "/x" the clip part is empty and becomes "/". A plain name, or a field
// without a parent, keeps the parent as the clip; clip is null when the path resolves to nothing.
VariableHome variableHome(PlayerScripts& scripts, Instance& field, const std::string& variable) {
  VariableHome home{field.parent, variable};
  const size_t cut = variable.find_last_of(".:/");
  if (cut == std::string::npos || !field.parent) return home;
  home.name = variable.substr(cut + 1);
  std::string clipPart = variable.substr(0, cut);
  if (clipPart.empty()) clipPart = "/";
  auto* clip = InstanceClip::of(scripts.resolveTarget(InstanceClip::of(field.parent), clipPart));
  home.clip = clip ? &clip->instance() : nullptr;
  return home;
}

ScriptValue pathValue(const std::string& path, int version) {
  return ScriptValue::string(ScriptString::make(path, version));
}

// 1. A field: its own path in version-6 code when named, else the path of
// its variable. 2. A button or clip: its path. 3. Nothing: null.
ScriptValue focusPath(NativeCallRecord& call, PlayerScripts& scripts) {
  Instance* focus = scripts.player().input().focus();
  if (!focus) return ScriptValue::null();
  // The focused instance's movie version tags the returned string, while the runtime's version
  // decides which rule a field follows.
  const int version = movieVersionOf(*focus);
  if (!isField(focus)) return pathValue(dotPath(*focus), version);
  if (call.rt.version() >= 6 && !focus->name.empty()) return pathValue(dotPath(*focus), version);
  const std::string variable = scripts.player().textFields().variable(*focus);
  // A field with no variable, or one whose variable's clip cannot be resolved, answers null.
  if (variable.empty()) return ScriptValue::null();
  VariableHome home = variableHome(scripts, *focus, variable);
  if (!home.clip) return ScriptValue::null();
  // The result is the clip's dot path, a dot, and the variable's own name.
  return pathValue(dotPath(*home.clip) + "." + home.name, version);
}

// Depth-first, pre-order walk over a sibling chain and each sibling's children. It stops and
// returns true as soon as visit returns true.
template <typename Visit>
bool walkInstances(Instance* from, Visit&& visit) {
  for (Instance* i = from; i; i = i->next) {
    if (visit(*i)) return true;
    if (walkInstances(i->firstChild, visit)) return true;
  }
  return false;
}

// The field bound to the variable the path names, seen from the caller.
Instance* fieldOfVariable(PlayerScripts& scripts, MovieClip* caller, const std::string& path) {
  // A plain name belongs to the caller's clip, or to the root clip when there is no caller.
  // Otherwise the part before the last separator is resolved from the caller, and a leading
  // separator alone means "/".
  const size_t cut = path.find_last_of(".:/");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  Instance* holder = nullptr;
  if (cut == std::string::npos) {
    auto* base = InstanceClip::of(caller ? caller : scripts.rootClip());
    holder = base ? &base->instance() : nullptr;
  } else {
    auto* clip = InstanceClip::of(scripts.resolveTarget(caller, cut == 0 ? "/" : path.substr(0, cut)));
    holder = clip ? &clip->instance() : nullptr;
  }
  if (!holder || name.empty()) return nullptr;
  Instance* found = nullptr;
  TextFieldService& fields = scripts.player().textFields();
  // Every field on the stage is checked, and the first in walk order whose variable resolves to
  // the same clip and name wins. Each field is resolved from its own parent, so different
  // spellings of one place still match.
  walkInstances(scripts.player().displayList().stageRoot().firstChild, [&](Instance& i) {
    if (!isField(&i)) return false;
    const std::string variable = fields.variable(i);
    if (variable.empty()) return false;
    VariableHome home = variableHome(scripts, i, variable);
    if (home.clip != holder || home.name != name) return false;
    found = &i;
    return true;
  });
  return found;
}

// The instance itself when it is a field, else the first field among its descendants in walk
// order; its siblings are not searched.
Instance* firstFieldWithin(Instance& instance) {
  if (isField(&instance)) return &instance;
  Instance* found = nullptr;
  walkInstances(instance.firstChild, [&](Instance& i) {
    if (!isField(&i)) return false;
    found = &i;
    return true;
  });
  return found;
}

// Reads the focusEnabled property of the instance's script object. An instance without a clip or
// script object is not enabled.
bool focusEnabled(ScriptRuntime& rt, Instance& instance) {
  InstanceClip* clip = InstanceClip::of(&instance);
  if (!clip || !clip->scriptObject()) return false;
  AtomRef name = Atom::intern("focusEnabled");
  return toBoolean(rt, clip->scriptObject()->get(rt, name.get()));
}

// Which instance takes the focus a script gives `instance`, or null.
Instance* focusTaker(ScriptRuntime& rt, Instance& instance) {
  if (isKind(&instance, CharacterKind::Button)) return &instance;
  if (rt.version() < 6) return firstFieldWithin(instance);
  if (isField(&instance)) return &instance;
  if (isButtonLike(instance) || focusEnabled(rt, instance)) return &instance;
  return nullptr;
}

// False on a wrong argument count, a target that resolves to nothing, or nothing in it that can
// take the focus.
bool setFocus(NativeCallRecord& call, PlayerScripts& scripts) {
  if (call.args.size() != 1) return false;
  PlayerInput& input = scripts.player().input();
  const ScriptValue& target = call.args[0];
  // 1. null or undefined clears the focus.
  if (target.isNullish()) {
    input.setFocus(nullptr);
    return true;
  }
  // 2. A path that names a field's variable focuses that field.
  Instance* chosen = nullptr;
  // The target is turned into text even when it is a clip, but that text is used only for non-clip
  // values.
  const std::string path = toScriptString(call.rt, target)->narrow();
  // Only non-clip values are tried as variable paths, so a string naming both a variable and a
  // clip focuses the field.
  if (!target.asClip()) chosen = fieldOfVariable(scripts, call.target, path);
  // 3. Otherwise the instance it names, or what in it can take the focus.
  if (!chosen) {
    auto* clip = InstanceClip::of(target.asClip());
    if (!clip) clip = InstanceClip::of(scripts.resolveTarget(call.target, path));
    if (!clip) return false;
    chosen = focusTaker(call.rt, clip->instance());
  }
  if (!chosen) return false;
  // 4. The answer is whether it holds the focus now.
  input.setFocus(chosen);
  // The input may refuse the focus, so the answer is read back rather than assumed.
  return input.focus() == chosen;
}

}  // namespace

// Every method first reads the focused field's selection. With no focused field, or none reported,
// anchor and caret stay -1, so methods 0 to 2 answer -1.
void selectionNatives(NativeCallRecord& call) {
  call.result.clear();
  PlayerScripts* scripts = embedderOf(call.rt).scripts();
  if (!scripts) return;
  Player& player = scripts->player();
  Instance* field = focusedField(player);
  int32_t anchor = -1, caret = -1;
  if (field && !player.textFields().selection(*field, anchor, caret)) anchor = caret = -1;
  switch (call.method) {
    // A backward selection with anchor 5 and caret 2 gives a beginning of 2 and an end of 5;
    // method 2 gives the caret itself.
    case 0: call.result = ScriptValue::number(std::min(anchor, caret)); return;
    case 1: call.result = ScriptValue::number(std::max(anchor, caret)); return;
    case 2: call.result = ScriptValue::number(caret); return;
    case 3: call.result = focusPath(call, *scripts); return;
    case 4: call.result = ScriptValue::boolean(setFocus(call, *scripts)); return;
    case 5:
      // Selecting needs exactly two arguments and a focused field; otherwise nothing happens.
      if (call.args.size() != 2 || !field) return;
      player.textFields().select(*field, toInteger(call.rt, call.args[0]), toInteger(call.rt, call.args[1]));
      // Asks for a redraw so the new selection shows.
      player.updateRequested = true;
      return;
    default: return;
  }
}

}  // namespace lumora
