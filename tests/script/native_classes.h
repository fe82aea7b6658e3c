#pragma once
// A test's bare runtime gets the native classes a player's runtime has:
// the library's and the player's, whose natives find stand-in services
// through the embedder (which has to outlive the runtime).
#include "bindings/player_classes.h"
#include "bindings/script_embedder.h"
#include "script/lib/library_classes.h"
#include "script/vm/script_runtime.h"

namespace lumora::test {

inline void registerNativeClasses(ScriptRuntime& rt, ScriptEmbedder& embedder) {
  registerLibraryClasses(rt);
  registerPlayerClasses(rt, embedder);
}

}  // namespace lumora::test
