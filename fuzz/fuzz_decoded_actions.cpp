// Runs arbitrary bytes as an action list twice, once through the decoded
// instructions and once through the byte loop that reads the records as it
// goes, each in a runtime of its own, and stops the process when the two
// leave different traces, stacks or variables behind. Random bytes reach
// what compilers never write: jumps into the middle of records, constant
// pools read as code, records cut by the end of the list.
//
// The first byte picks the movie version (4 to 7); the rest is the list.
// The clock stands still and the time limit asks after every 65536 records
// and is answered yes, so both runs stop at the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "fuzz_root_clip.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/conversions.h"
#include "script/vm/movie_clip.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace {

using lumora::fuzz::RootClip;

class RecordingHost final : public lumora::ScriptHost {
 public:
  explicit RecordingHost(lumora::MovieClip* root) : root_(root) {}
  void trace(std::string_view text) override {
    if (traced.size() < 65536) traced.append(text).push_back('\n');
  }
  bool confirmAbortScript() override { return true; }
  lumora::MovieClip* rootClip() override { return root_; }
  lumora::MovieClip* resolveTarget(lumora::MovieClip* base, std::string_view path) override {
    return path == "_root" || path == "/" ? root_ : nullptr;
  }
  std::string traced;

 private:
  lumora::MovieClip* root_;
};

// Primitives as text; objects, functions and clips by kind only, since
// converting them would run script after the list.
std::string describe(lumora::ScriptRuntime& rt, const lumora::ScriptValue& v) {
  if (v.isObject()) return v.asObject()->isFunction() ? "function" : "object";
  if (v.isClip()) return "clip";
  return lumora::toText(rt, v);
}

std::string outcome(std::span<const uint8_t> list, int version, bool referenceLoop) {
  lumora::ScriptRuntime rt;
  rt.setClock([] { return 1000; });
  rt.fixWallClockStart(0);
  lumora::registerLibraryClasses(rt);
  lumora::makeGlobalObject(rt);
  auto root = std::make_unique<RootClip>(rt, version);
  RecordingHost host(root.get());
  lumora::ActionInterpreter interp(rt, &host);
  interp.setReferenceLoop(referenceLoop);
  interp.limits().recursion = 24;
  interp.limits().nesting = 24;
  interp.limits().timeLimitMs = -1;
  // A nested run keeps what the list left on the stack.
  interp.runList(list, nullptr, version, true);

  std::string out = host.traced + "stack:";
  lumora::ValueStack& stack = interp.stack();
  for (size_t i = stack.size(); i-- > 0;) out += ' ' + describe(rt, stack.peek(i));
  out += '\n';
  if (lumora::ScriptObject* o = root->scriptObject())
    for (lumora::PropertyRecord* r = o->firstRecord(); r; r = r->next)
      out += (r->name ? std::string(r->name->name()) : "?") + '=' + describe(rt, r->value) + '\n';
  interp.stack().clear();
  rt.heap().collect(0, nullptr);
  root.reset();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const lumora::fuzz::ActionInput input(data, size);
  const int version = input.version;
  const std::span<const uint8_t> list = input.list;
  const std::string reference = outcome(list, version, true);
  const std::string decoded = outcome(list, version, false);
  if (reference != decoded) {
    std::fprintf(stderr, "decoded run differs from the byte loop\n--- byte loop\n%s--- decoded\n%s", reference.c_str(),
                 decoded.c_str());
    std::abort();
  }
  return 0;
}
