#pragma once
// The natives of the input objects the bootstrap makes: Key (class 800),
// Mouse (5), Selection (600) and the Stage accessors (666). They read and
// change the player's input, focus and stage state.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;
class Player;
class ScriptRuntime;

constexpr int kMouseNativeClass = 5;
constexpr int kSelectionNativeClass = 600;
constexpr int kStageNativeClass = 666;
constexpr int kKeyNativeClass = 800;

void keyNatives(NativeCallRecord& call);
inline constexpr NativeClass kKeyNatives{kKeyNativeClass, "Key", keyNatives};
void mouseNatives(NativeCallRecord& call);
inline constexpr NativeClass kMouseNatives{kMouseNativeClass, "Mouse", mouseNatives};
void selectionNatives(NativeCallRecord& call);
inline constexpr NativeClass kSelectionNatives{kSelectionNativeClass, "Selection", selectionNatives};
void stageNatives(NativeCallRecord& call);
inline constexpr NativeClass kStageNatives{kStageNativeClass, "Stage", stageNatives};

// The player the running scripts belong to; null outside a player.
Player* playerOfScripts(ScriptRuntime& rt);

}  // namespace lumora
