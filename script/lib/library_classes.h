#pragma once
// The native classes of the language library: the global functions,
// Object, Date, Number, Boolean, Math, String, Array and the XML classes.
// A runtime has them once they are registered; the classes the player
// adds come from the embedder (bindings/player_classes.h).
#include <span>

#include "script/vm/native_class_table.h"

namespace lumora {

class ScriptRuntime;

std::span<const NativeClass> libraryClasses();

void registerLibraryClasses(ScriptRuntime& rt);

}  // namespace lumora
