#pragma once
// Atoms of the names the engine itself uses, interned once.
#include "script/vm/atom.h"

namespace lumora::names {

Atom* proto();            // __proto__
Atom* resolve();          // __resolve
Atom* prototype();        // prototype
Atom* constructor();      // constructor
Atom* constructorLink();  // __constructor__
Atom* toString();
Atom* valueOf();
Atom* length();
Atom* callee();
Atom* caller();
Atom* thisName();         // this
Atom* arguments();
Atom* super();
Atom* global();           // _global
Atom* object();           // Object
Atom* function();         // Function
Atom* movieClip();        // MovieClip
Atom* array();            // Array
Atom* number();           // Number
Atom* boolean();          // Boolean
Atom* string();           // String

}  // namespace lumora::names
