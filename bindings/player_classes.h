#pragma once
// The native classes of the player's objects, which the bindings register
// into the runtime of a player (and of the tests, fuzzers and benchmarks
// that run scripts without one), after the language library's
// (script/lib/library_classes.h).
#include <span>

#include "script/vm/native_class_table.h"

namespace lumora {

class ScriptEmbedder;
class ScriptRuntime;

// The classes whose natives the bindings build.
std::span<const NativeClass> playerClasses();
// Reserved class numbers whose natives arrive with later work: every
// method returns undefined until then, but the bootstrap already makes
// their function objects.
std::span<const NativeClass> reservedClasses();

// Registers both lists into the runtime and makes `embedder` the
// runtime's embedder, through which their natives reach the player.
void registerPlayerClasses(ScriptRuntime& rt, ScriptEmbedder& embedder);

}  // namespace lumora
