#pragma once
// The limits that end scripts, or skip part of one, without the script
// being able to see it. The engine tells its host which one was reached so
// that the person running the movie learns why its scripts went quiet.
namespace lumora {

enum class ScriptLimit {
  Recursion,       // calls or nested runs deeper than the recursion limit
  PrototypeChain,  // a prototype chain too long or cyclic
  StringLength,    // a string longer than the string cap
  WithNesting,     // a `with` nested too deep (its body is skipped)
  Memory,          // the script heap ceiling
};

}  // namespace lumora
