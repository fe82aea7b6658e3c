#include "script/native_registration.h"

namespace lumora {

// Stand-in until the Array class exists: there is no array length to refresh.
void refreshArrayLength(ScriptRuntime&, ScriptObject*) {}

}  // namespace lumora
