#pragma once
// The natively made core of a security domain's _global: Object and
// Function with their prototypes, NaN and Infinity. Every other built-in is
// registered on top of it by the bootstrap movie.
namespace lumora {

class ScriptRuntime;
class ScriptObject;

// Makes a _global, installs it in the runtime and returns it.
ScriptObject* makeGlobalObject(ScriptRuntime& rt);

}  // namespace lumora
