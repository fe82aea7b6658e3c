#pragma once
// Target paths in slash and dot syntax ("/a/b", "../c", "_root.menu.b",
// "_level1", "_global.lib", "a:b"), walked from a start object.
//
// The walk keeps one current object: a clip's object while the path names
// clips, any object after `_global` or a property that holds one. Slash
// always separates segments; a colon ends the clip part unless a slash
// follows it; a dot separates only in dot syntax, which holds until the
// first slash and never in version-4 code outside functions. Special names
// (_level N, _root, _parent, _global) follow the running version's name
// rules, so "_Parent" is a plain name in version 7.
#include <string_view>

#include "script/vm/script_runtime.h"

namespace lumora {

class Player;

struct PathWalkOptions {
  bool colonEnds = true;       // the rest after a colon names a variable or frame
  bool useProperties = true;   // a segment may be read as a property
  bool ignoreLockroot = false; // while A_SET_TARGET_DYNAMIC resolves
};

class ClipPathResolver final : public PathResolver {
 public:
  // Segments longer than this name nothing.
  static constexpr size_t kMaxSegment = 127;

  explicit ClipPathResolver(Player& player) : player_(player) {}

  // The object the path names from `start` (a clip's object or any
  // object), or null.
  ScriptObject* walk(ScriptRuntime& rt, ScriptObject* start, std::string_view path, PathWalkOptions options = {});

  MovieClip* resolveClipPath(ScriptRuntime& rt, ScriptObject* scope, std::string_view path) override;
  ScriptObject* resolvePrefix(ScriptRuntime& rt, ScriptObject* scope, std::string_view prefix) override;
  MovieClip* findClip(ScriptRuntime& rt, std::string_view dotPath) override;

 private:
  Player& player_;
};

}  // namespace lumora
