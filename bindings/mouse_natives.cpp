#include "core/player/player.h"
#include "script/vm/function_object.h"
#include "bindings/input_natives.h"

namespace lumora {

// show (0) and hide (1) answer whether the cursor was visible before.
void mouseNatives(NativeCallRecord& call) {
  call.result.clear();
  Player* player = playerOfScripts(call.rt);
  if (!player || call.method < 0 || call.method > 1) return;
  PlayerInput& input = player->input();
  const bool wasVisible = !input.pointerHidden();
  input.setPointerHidden(call.method == 1);
  call.result = ScriptValue::number(wasVisible ? 1 : 0);
}

}  // namespace lumora
