#pragma once
// Variables by name: the scope list that unqualified names are searched in,
// and the lookup, assignment and deletion that A_GET_VARIABLE,
// A_SET_VARIABLE, A_DELETE_VARIABLE and calls by name use.
#include <string_view>
#include <vector>

#include "script/vm/scope_chain.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class MovieClip;

// Where running code finds names: its scope chain (null for none) and the
// current target clip.
struct NameScope {
  const ScopeChain* chain = nullptr;
  MovieClip* target = nullptr;
};

// Scope objects from the innermost to the outermost.
std::vector<ScriptObject*> scopeObjects(ScriptRuntime& rt, const NameScope& scope);

// `atom`, when given, is the name's atom, which spares interning it again.
ScriptValue lookupVariable(ScriptRuntime& rt, const NameScope& scope, std::string_view name, Atom* atom = nullptr);
void setVariable(ScriptRuntime& rt, const NameScope& scope, std::string_view name, const ScriptValue& value);
bool deleteVariable(ScriptRuntime& rt, const NameScope& scope, std::string_view name);

}  // namespace lumora
