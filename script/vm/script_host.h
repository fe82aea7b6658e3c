#pragma once
// What the interpreter asks of the player around it: trace output, the
// slow-script question, the root clip, target paths, the frame actions of
// A_CALL_FRAME, URL requests, drag, quality, sound and the classes of
// exported clips. The player supplies an implementation; ScriptHostStandIn
// answers "nothing there" to each, so the interpreter runs on its own in
// tests and fuzzing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/vm/script_limit.h"
#include "script/vm/script_value.h"

namespace lumora {

class MovieClip;
class ScriptObject;

struct UrlRequest {
  std::string_view url;
  std::string_view target;
  MovieClip* clip = nullptr;   // the current target (variables to send)
  uint8_t flags = 0;           // UrlFlag bits of A_GET_URL_DYNAMIC
};

struct DragRequest {
  MovieClip* clip = nullptr;
  bool lockCenter = false;
  bool constrained = false;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class ScriptHost {
 public:
  virtual ~ScriptHost();

  // One A_TRACE line (the narrow string form of the value).
  virtual void trace(std::string_view text) {}
  // A script has run past the time limit: true stops all scripts.
  virtual bool confirmAbortScript() { return false; }
  // Asked every tenth of a second or so while a script runs: true stops
  // all scripts (the program is closing).
  virtual bool scriptShouldStop() { return false; }
  // Scripts reached one of the limits of ScriptLimit (the runtime's
  // stopAt and noteLimit call this).
  virtual void limitReached(ScriptLimit limit) {}

  // The root clip of level 0 (the owner of lists that name none).
  virtual MovieClip* rootClip() { return nullptr; }
  // A target path ("/a/b", "_root.a", "../b", "_level1") relative to `base`.
  virtual MovieClip* resolveTarget(MovieClip* base, std::string_view path) { return nullptr; }
  // The same for A_SET_TARGET_DYNAMIC, whose "/" and _root pass over a
  // locked root to the level root.
  virtual MovieClip* resolveTargetDynamic(MovieClip* base, std::string_view path) { return resolveTarget(base, path); }
  // The T_DO_ACTION lists of a frame of a clip named by a frame reference
  // ("path:frame", a label or a number) relative to `base`; false when it
  // names nothing.
  virtual bool frameActions(MovieClip* base, std::string_view frame, MovieClip*& clip,
                            std::vector<std::span<const uint8_t>>& lists) {
    return false;
  }

  // System.security.allowDomain (insecureCall: allowInsecureDomain) for
  // the movie of the calling clip.
  virtual void allowDomain(MovieClip* caller, const std::vector<std::string>& domains, bool insecureCall) {}
  virtual void getUrl(const UrlRequest& request) {}
  virtual void startDrag(const DragRequest& request) {}
  virtual void endDrag() {}
  virtual void toggleQuality() {}
  virtual void stopSounds() {}

  // The end of an outermost run: bound text fields, deferred removals,
  // a due garbage collection.
  virtual void afterRun(bool reentrant) {}

  // updateAfterEvent: render the changes of the running event now.
  virtual void updateAfterEvent() {}
  // The _global of the security domain of `owner`'s movie, built on first
  // need; null keeps the one in force.
  virtual ScriptObject* globalFor(MovieClip* owner) { return nullptr; }
  // Whether code of `clip`'s movie runs in a local-file security context.
  virtual bool localFileContext(MovieClip* clip) { return false; }
  // Whether the running code (the security domain of the _global in force)
  // may reach `clip`, which may belong to a movie from elsewhere. Clips it
  // may not reach are treated as absent.
  virtual bool mayReach(MovieClip* clip) { return true; }
  // The same for any object: a clip's object by its clip, other objects by
  // the domain they were made in.
  virtual bool mayReachObject(ScriptObject* object) { return true; }
  // Object.registerClass(symbol, constructor) called from `caller`'s code:
  // clips exported as symbol get the class (none when the constructor is
  // null or undefined). False when refused.
  virtual bool registerClass(MovieClip* caller, const ScriptValue& symbol, const ScriptValue& constructor) {
    return false;
  }
};

class ScriptHostStandIn final : public ScriptHost {};

}  // namespace lumora
