// Fine: the library stands on the engine.
#include "script/vm/value.h"
