/*
 * Resolves the slash, dot and colon target paths that the script runtime hands to the PathResolver
 * interface. walk keeps one current object and pulls segments one at a time from nextSegment,
 * which strips the separators and tracks whether a dot still separates. Each segment is tried in a
 * fixed order: a level target (first segment only), parent, root, _global, a child clip, then a
 * property. resolveClipPath and resolvePrefix go through walk with default options, while findClip
 * walks the player's own dot spelling by exact child names from a level root.
 */
#include "bindings/clip_paths.h"

#include <string>

#include "core/stage/instance.h"
#include "core/stage/instance_paths.h"
#include "core/movie/level_target.h"
#include "core/player/player.h"
#include "script/vm/conversions.h"
#include "bindings/instance_clip.h"
#include "script/vm/script_host.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

// One segment viewing the caller's path text; walk gives up on the whole path when ok is false.
struct Segment {
  std::string_view text;
  bool ok = true;  // false: too long
};

// Splits off the next segment of `rest`; `dots` says whether a dot
// separates. Returns false at the end of the clip part.
bool nextSegment(std::string_view& rest, bool& dots, bool colonEnds, Segment& out) {
  if (rest.empty()) return false;
  // ".." is one segment only when it stands alone or is followed by a separator or a dot, so "..x"
  // falls through to the scan below.
  if (rest.substr(0, 2) == ".." && (rest.size() == 2 || rest[2] == '/' || rest[2] == ':' || rest[2] == '.')) {
    out.text = rest.substr(0, 2);
    rest.remove_prefix(2);
  } else {
    size_t i = 0;
    for (; i < rest.size(); ++i) {
      const char ch = rest[i];
      if (ch == '/' || ch == ':' || (ch == '.' && dots)) break;
    }
    out.text = rest.substr(0, i);
    rest.remove_prefix(i);
  }
  out.ok = out.text.size() <= ClipPathResolver::kMaxSegment;
  if (rest.empty()) return true;
  const char sep = rest.front();
  // ":/" continues in slash syntax. With colonEnds a bare colon drops the rest, so "a:b" yields
  // only "a" and the next call returns false; otherwise the colon is just a separator.
  if (sep == ':') {
    if (rest.size() > 1 && rest[1] == '/') {
      rest.remove_prefix(2);
      dots = false;
    } else if (colonEnds) {
      rest = std::string_view();
    } else {
      rest.remove_prefix(1);
    }
  } else {
    // After any slash, dots stop separating for the rest of the path, so in "a/b.c" the name "b.c"
    // is one segment.
    if (sep == '/') dots = false;
    rest.remove_prefix(1);
  }
  return true;
}

ScriptObject* objectOf(InstanceClip* clip) { return clip ? clip->scriptObject() : nullptr; }

}  // namespace

ScriptObject* ClipPathResolver::walk(ScriptRuntime& rt, ScriptObject* start, std::string_view path,
                                     PathWalkOptions options) {
  const int version = rt.version();
  const bool legacy = rt.code().belowFive;
  ScriptObject* at = start;
  if (!at) return nullptr;
  bool dots = !legacy;
  // 1. From a plain object the path is a chain of properties.
  if (!InstanceClip::ofObject(at)) {
    // Only dots split here. Empty segments are skipped, and a property that cannot be read makes
    // the whole result null.
    while (at && !path.empty()) {
      const size_t dot = path.find('.');
      std::string_view segment = path.substr(0, dot);
      path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
      if (segment.empty()) continue;
      ScriptValue v;
      if (!at->get(rt, Atom::intern(segment).get(), v, true)) return nullptr;
      at = v.objectOrClipObject();
    }
    return at;
  }
  // 2. A leading slash starts at the root.
  if (!path.empty() && path.front() == '/') {
    at = objectOf(InstanceClip::ofObject(at)->rootFor(options.ignoreLockroot));
    path.remove_prefix(1);
    dots = false;
  }
  Segment segment;
  bool first = true;
  while (at && nextSegment(path, dots, options.colonEnds, segment)) {
    if (!segment.ok) return nullptr;
    std::string_view name = segment.text;
    // Skipped before first is cleared, so in "//_level1" the level name still counts as the first
    // segment.
    if (name.empty()) continue;
    InstanceClip* clip = InstanceClip::ofObject(at);
    int32_t level = 0;
    // A level target is tried only as the first segment; a negative level or one from
    // kFirstInternalLevel up names nothing.
    if (first && parseLevelTarget(name, version, false, &level)) {
      Movie* movie = level >= 0 && level < Player::kFirstInternalLevel ? player_.findLevel(level) : nullptr;
      at = movie ? objectOf(InstanceClip::of(movie->root)) : nullptr;
    } else if (name == ".." || (!legacy && clip && sameSpecialName(name, "_parent", version))) {
      at = clip ? objectOf(clip->parentInstanceClip()) : nullptr;
    } else if (!legacy && clip && sameSpecialName(name, "_root", version)) {
      at = objectOf(clip->rootFor(options.ignoreLockroot));
    } else if (version >= 6 && sameSpecialName(name, "_global", version)) {
      at = rt.global();
    } else if (InstanceClip* child = clip ? clip->childNamed(name, version) : nullptr) {
      at = child->scriptObject();
    } else if (options.useProperties) {
      ScriptValue v;
      at = at->get(rt, Atom::intern(name).get(), v, true) ? v.objectOrClipObject() : nullptr;
    } else {
      at = nullptr;
    }
    first = false;
  }
  // Clips of a movie the running code may not reach are not there.
  if (InstanceClip* clip = InstanceClip::ofObject(at); clip && !rt.host().mayReach(clip)) return nullptr;
  return at;
}

MovieClip* ClipPathResolver::resolveClipPath(ScriptRuntime& rt, ScriptObject* scope, std::string_view path) {
  ScriptObject* o = walk(rt, scope, path);
  return o ? o->ownerClip() : nullptr;
}

ScriptObject* ClipPathResolver::resolvePrefix(ScriptRuntime& rt, ScriptObject* scope, std::string_view prefix) {
  // An empty prefix returns the scope itself and skips the reachability check that walk applies.
  if (prefix.empty()) return scope;
  return walk(rt, scope, prefix);
}

// Dot paths are the player's own spelling ("_level0.a.b"), so they are
// walked by exact names whatever the running code's rules.
MovieClip* ClipPathResolver::findClip(ScriptRuntime& rt, std::string_view dotPath) {
  size_t dot = dotPath.find('.');
  std::string_view head = dotPath.substr(0, dot);
  int32_t level = 0;
  if (head == "_global") {
    level = kBootstrapLevel;
  } else if (!parseLevelTarget(head, 7, true, &level)) {
    return nullptr;
  }
  Movie* movie = player_.findLevel(level);
  InstanceClip* at = movie ? InstanceClip::of(movie->root) : nullptr;
  // Each later segment must be a child named exactly; a missing child ends the walk with null.
  while (at && dot != std::string_view::npos) {
    dotPath.remove_prefix(dot + 1);
    dot = dotPath.find('.');
    at = at->childNamed(dotPath.substr(0, dot), 7);
  }
  return at;
}

}  // namespace lumora
