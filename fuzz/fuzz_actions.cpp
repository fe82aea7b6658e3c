// Runs arbitrary bytes as an action list through the interpreter, twice,
// with small limits, then collects garbage. The first byte picks the movie
// version (4 to 7); the rest is the list, copied into a buffer of exactly
// its size so that any read past it is caught.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_root_clip.h"
#include "script/vm/action_interpreter.h"
#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace {

using lumora::fuzz::RootClip;

class FuzzHost final : public lumora::ScriptHost {
 public:
  explicit FuzzHost(lumora::MovieClip* root) : root_(root) {}
  void trace(std::string_view text) override { traced += text.size(); }
  bool confirmAbortScript() override { return true; }
  lumora::MovieClip* rootClip() override { return root_; }
  lumora::MovieClip* resolveTarget(lumora::MovieClip* base, std::string_view path) override {
    return path == "_root" || path == "/" ? root_ : nullptr;
  }
  size_t traced = 0;

 private:
  lumora::MovieClip* root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const lumora::fuzz::ActionInput input(data, size);
  const int version = input.version;
  const std::span<const uint8_t> list = input.list;

  lumora::ScriptRuntime rt;
  lumora::registerLibraryClasses(rt);
  lumora::makeGlobalObject(rt);
  auto root = std::make_unique<RootClip>(rt, version);
  FuzzHost host(root.get());
  lumora::ActionInterpreter interp(rt, &host);
  interp.limits().recursion = 24;
  interp.limits().nesting = 24;
  interp.limits().timeLimitMs = 20;
  interp.runList(list, nullptr, version);
  interp.runList(list, nullptr, version);
  rt.heap().collect(0, nullptr);
  root.reset();
  return 0;
}
