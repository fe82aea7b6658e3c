#pragma once
// The natives of the input objects the bootstrap makes: Key (class 800),
// Mouse (5), Selection (600) and the Stage accessors (666). They read and
// change the player's input, focus and stage state.
namespace lumora {

struct NativeCallRecord;
class Player;
class ScriptRuntime;

constexpr int kMouseNativeClass = 5;
constexpr int kSelectionNativeClass = 600;
constexpr int kStageNativeClass = 666;
constexpr int kKeyNativeClass = 800;

void keyNatives(NativeCallRecord& call);
void mouseNatives(NativeCallRecord& call);
void selectionNatives(NativeCallRecord& call);
void stageNatives(NativeCallRecord& call);

// The player the running scripts belong to; null outside a player.
Player* playerOfScripts(ScriptRuntime& rt);

}  // namespace lumora
