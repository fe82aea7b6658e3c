/*
 * Gives each name the engine uses its own function, which interns the atom on first call and
 * returns the same atom from then on.
 */
#include "script/vm/common_names.h"

namespace lumora::names {

// The function-local static AtomRef holds the atom; callers get a bare pointer and take no
// reference of their own.
#define LUMORA_NAME(fn, text)                  \
  Atom* fn() {                                 \
    static AtomRef atom = Atom::intern(text);  \
    return atom.get();                         \
  }

LUMORA_NAME(proto, "__proto__")
LUMORA_NAME(resolve, "__resolve")
LUMORA_NAME(prototype, "prototype")
LUMORA_NAME(constructor, "constructor")
LUMORA_NAME(constructorLink, "__constructor__")
LUMORA_NAME(toString, "toString")
LUMORA_NAME(valueOf, "valueOf")
LUMORA_NAME(length, "length")
LUMORA_NAME(callee, "callee")
LUMORA_NAME(caller, "caller")
LUMORA_NAME(thisName, "this")
LUMORA_NAME(arguments, "arguments")
LUMORA_NAME(super, "super")
LUMORA_NAME(global, "_global")
LUMORA_NAME(object, "Object")
LUMORA_NAME(function, "Function")
LUMORA_NAME(movieClip, "MovieClip")
LUMORA_NAME(array, "Array")
LUMORA_NAME(number, "Number")
LUMORA_NAME(boolean, "Boolean")
LUMORA_NAME(string, "String")

#undef LUMORA_NAME

}  // namespace lumora::names
