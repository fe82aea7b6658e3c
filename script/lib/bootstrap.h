#pragma once
// Building the built-in environment of a security domain. Native code makes
// only the core of _global (Object, Function, NaN, Infinity, ASnative and
// ASconstructor); everything else comes from running the byte code of the
// bootstrap movie, a zlib stream of an uncompressed movie whose first frame
// holds one action list. That list calls the registration primitives with
// the method-name lists of every class.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

class ActionInterpreter;
class ScriptObject;
class ScriptRuntime;

struct BootstrapSettings {
  // An inflated movie larger than this is treated as one that cannot be
  // inflated.
  size_t maxMovieBytes = size_t(1) << 20;
};

// Inflates the stream into a whole movie; false when the stream is corrupt,
// truncated or expands past the limit.
bool inflateBootstrapMovie(std::span<const uint8_t> stream, const BootstrapSettings& settings,
                           std::vector<uint8_t>& movie);

// The action list of the movie's first frame and the movie's version; an
// empty span when the movie is malformed or has none.
std::span<const uint8_t> bootstrapActions(std::span<const uint8_t> movie, int& version);

// Makes a new _global holding the native core (Object, Function, NaN,
// Infinity, ASnative, ASconstructor) and installs it in the runtime. Null
// when no object could be made.
ScriptObject* makeEnvironmentCore(ScriptRuntime& rt);

// Runs the bootstrap's byte code into `global` (installed in the runtime
// meanwhile) when the stream inflates; an empty or corrupt stream leaves
// the native core alone. Every property of `global` ends not enumerable.
void runBootstrap(ScriptRuntime& rt, ActionInterpreter& interp, ScriptObject* global, std::span<const uint8_t> stream,
                  const BootstrapSettings& settings = {});

// Both: a new environment. Null only when no object could be made.
ScriptObject* buildEnvironment(ScriptRuntime& rt, ActionInterpreter& interp, std::span<const uint8_t> stream,
                               const BootstrapSettings& settings = {});

}  // namespace lumora
