/*
 * Defines playerOfScripts and the Key natives. getAscii and getCode read the player's last key
 * event through key_codes, and the other two methods ask the host's key-state table whether a key
 * is down or toggled.
 */
#include "core/input/key_state_table.h"
#include "core/player/player.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/input_natives.h"
#include "bindings/key_codes.h"
#include "script/vm/native_arguments.h"
#include "bindings/player_scripts.h"
#include "bindings/script_embedder.h"

namespace lumora {

Player* playerOfScripts(ScriptRuntime& rt) {
  PlayerScripts* scripts = embedderOf(rt).scripts();
  // This is null when the embedder has no player scripts.
  return scripts ? &scripts->player() : nullptr;
}

namespace {

// A key reads down or toggled only while the player's window has the
// keyboard: the table of an unfocused window is stale.
bool keyStateBit(NativeCallRecord& call, Player& player, uint8_t bit) {
  // Argument 0, converted to an integer, is the code of the key being tested.
  const int32_t code = toInteger(call.rt, argumentAt(call, 0));
  HostOperations& host = player.host();
  return host.hasFocus() && (host.keyState(code) & bit) != 0;
}

}  // namespace

void keyNatives(NativeCallRecord& call) {
  // Clearing the result first means that without a player, or for an unknown method, nothing is
  // returned.
  call.result.clear();
  Player* player = playerOfScripts(call.rt);
  if (!player) return;
  const KeyEvent& last = player->input().lastKey();
  switch (call.method) {
    case 0: call.result = ScriptValue::number(scriptKeyAscii(last)); return;
    case 1: call.result = ScriptValue::number(scriptKeyCode(last)); return;
    // Method 2 tests the down bit and method 3 tests the toggled bit of the given key.
    case 2: call.result = ScriptValue::boolean(keyStateBit(call, *player, kKeyStateDown)); return;
    case 3: call.result = ScriptValue::boolean(keyStateBit(call, *player, kKeyStateToggled)); return;
    default: return;
  }
}

}  // namespace lumora
