// The Stage accessors: getters are the odd methods 1-9 and setters the even
// methods 2-10, for scaleMode, align, width, height and showMenu in turn.
#include <string>

#include "base/ascii_text.h"
#include "core/player/player.h"
#include "core/stage/view_matrix.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/input_natives.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Indexed by scale mode value; the getter masks the mode down to 0-3 before using it as an index.
constexpr const char* kScaleModeNames[] = {"showAll", "noBorder", "exactFit", "noScale"};

// Any name but the three others selects show all.
uint32_t scaleModeNamed(std::string_view name) {
  // The loop starts after showAll, so showAll is the fallback; matching ignores case.
  for (uint32_t mode = kScaleNoBorder; mode <= kScaleNoScale; ++mode)
    if (equalsIgnoringCase(name, kScaleModeNames[mode])) return mode;
  return kScaleShowAll;
}

struct AlignLetter {
  char letter;
  uint32_t bit;
};
// The order the letters read back in.
constexpr AlignLetter kAlignLetters[] = {
    {'L', kStageAlignLeft}, {'T', kStageAlignTop}, {'R', kStageAlignRight}, {'B', kStageAlignBottom}};
// The setter clears all four bits first, so each new align string replaces the whole alignment.
constexpr uint32_t kAlignBits = kStageAlignLeft | kStageAlignTop | kStageAlignRight | kStageAlignBottom;

// Always reads back in the order L, T, R, B: setting "br" gives "RB".
std::string alignText(uint32_t mode) {
  std::string out;
  for (const AlignLetter& a : kAlignLetters)
    if (mode & a.bit) out += a.letter;
  return out;
}

// Letters of either case are accepted and others are ignored: "tlx" gives top and left.
uint32_t alignBits(std::string_view text) {
  uint32_t bits = 0;
  for (char c : text) {
    const char upper = asciiUpper(c);
    for (const AlignLetter& a : kAlignLetters)
      if (upper == a.letter) bits |= a.bit;
  }
  return bits;
}

ScriptValue text(ScriptRuntime& rt, const std::string& s) { return ScriptValue::string(ScriptString::make(s, rt.version())); }

void get(NativeCallRecord& call, Player& player, int property) {
  const uint32_t mode = player.stageMode();
  switch (property) {
    case 0: call.result = text(call.rt, kScaleModeNames[mode & kStageScaleModeMask & 3]); return;
    case 1: call.result = text(call.rt, alignText(mode)); return;
    case 2: call.result = ScriptValue::number(player.stageWidth()); return;
    case 3: call.result = ScriptValue::number(player.stageHeight()); return;
    case 4: call.result = ScriptValue::boolean(player.showMenu()); return;
    default: return;
  }
}

void set(NativeCallRecord& call, Player& player, int property) {
  // With no argument, nothing changes.
  if (!hasArgument(call, 0)) return;
  const ScriptValue& value = call.args[0];
  const uint32_t mode = player.stageMode();
  switch (property) {
    case 0:
      // Only the scale bits are replaced; alignment and the other mode bits stay as they were.
      player.setStageMode((mode & ~kStageScaleModeMask) | scaleModeNamed(toScriptString(call.rt, value)->narrow()));
      return;
    case 1:
      player.setStageMode((mode & ~kAlignBits) | alignBits(toScriptString(call.rt, value)->narrow()));
      return;
    case 4: player.setShowMenu(toBoolean(call.rt, value), true); return;
    default: return;  // width and height cannot be set
  }
}

}  // namespace

void stageNatives(NativeCallRecord& call) {
  call.result.clear();
  Player* player = playerOfScripts(call.rt);
  if (!player || call.method < 1 || call.method > 10) return;
  // Getter and setter share a property index: methods 5 and 6 both map to 2 (width), and set
  // ignores 2 and 3.
  const int property = (call.method - 1) / 2;
  if (call.method % 2) {
    get(call, *player, property);
  } else {
    set(call, *player, property);
  }
}

}  // namespace lumora
