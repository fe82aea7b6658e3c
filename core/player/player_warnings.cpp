/*
 * Maps each PlayerWarning to a fixed one-line message returned as a string literal, so callers may
 * keep the pointer for the life of the program without copying it.
 */
#include "core/player/player_warnings.h"

namespace lumora {

const char* warningText(PlayerWarning warning) {
  switch (warning) {
    case PlayerWarning::Recursion:
      return "scripts called functions deeper than the recursion limit; all scripts stopped";
    case PlayerWarning::PrototypeChain:
      return "a prototype chain was longer than 256 objects or went round in a circle; all scripts stopped";
    case PlayerWarning::StringLength:
      return "a script made a string longer than 64M characters; all scripts stopped";
    case PlayerWarning::WithNesting:
      return "a script nested 'with' deeper than 16; the inner bodies were skipped";
    case PlayerWarning::ScriptMemory:
      return "scripts used more memory than the limit (--max-script-mb); all scripts stopped";
    case PlayerWarning::Instances:
      return "the movie made more instances than the limit (--max-instances); no more are placed";
    case PlayerWarning::IntervalTimers:
      return "the movie set more interval timers than the limit (--max-intervals); no more are set";
    case PlayerWarning::OversizedBitmap:
      return "a bitmap needs more memory than the limit (--max-bitmap-mb); it was not decoded and paints red";
    // kCount only counts the warnings and has no text of its own, so it breaks out to the empty
    // string, as any value outside the enum would.
    case PlayerWarning::kCount: break;
  }
  return "";
}

}  // namespace lumora
