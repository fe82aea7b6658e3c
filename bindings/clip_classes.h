#pragma once
// Script classes of clips: Object.registerClass (native 101/8, through
// ScriptHost::registerClass) records a constructor per export name, and
// the class binding of a new instance runs that constructor on the
// instance's own object.
//
// Binding order. For an instance of a version-6 or later movie the binding
// runs when its code-less entry of the construction queue is taken: the
// prototype links are set, then the construct event fires (its clip actions
// and "onConstruct", at once) and the init object of attachMovie or
// duplicateMovieClip is copied, and only then does the constructor body
// run, so the body already sees the init properties.
#include "script/vm/script_value.h"

namespace lumora {

class InstanceClip;
class MovieClip;
class ScriptObject;
class ScriptRuntime;

// Object.registerClass(symbol, constructor) from `caller`'s code: records
// the constructor for clips exported as symbol, or forgets it when the
// constructor is null or undefined. False unless one was recorded.
bool registerClipClass(ScriptRuntime& rt, MovieClip* caller, const ScriptValue& symbol,
                       const ScriptValue& constructor);

// Runs the class binding of a clip once.
void bindClipClass(InstanceClip& clip);

// Copies the enumerable properties of init onto the clip: a clip property
// name sets that property, any other name becomes a variable.
void copyInitObject(InstanceClip& clip, const ScriptValue& init);

}  // namespace lumora
