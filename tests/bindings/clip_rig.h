/*
 * Members are built in declaration order, so the host exists before the player takes its address
 * and the player exists before the scripts object binds to it. The constructor sends every trace
 * into `lines`, feeds the fixture bytes to level 0, closes the data and ticks until the first
 * frame has advanced. run assembles the text, clears `lines`, runs the list on a clip and then
 * joins what was traced. call builds a table native and invokes it, passing the root as the last
 * argument. Clips are found by paths resolved from the root.
 */
#pragma once
// A player with the script engine on a fixture movie: runs assembled lists
// as timeline code of a clip and calls clip natives directly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/player/host_operations.h"
#include "core/player/player.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "script/vm/native_registration.h"
#include "bindings/player_scripts.h"
#include "tests/script/interpreter_harness.h"

namespace lumora::test {

// The clock returns the `now` field, which the rig moves forward by hand. startTimer records the
// requested interval so that nextFrame can step the clock by it, and it always reports success.
struct ClipHost : HostOperations {
  int32_t now = 1000;
  // -1 means no timer has been started, and nextFrame then steps the clock by 1 ms.
  int32_t interval = -1;
  int32_t clock() override { return now; }
  bool startTimer(int32_t ms, int32_t) override {
    interval = ms;
    return true;
  }
};

// Reads the whole fixture file from the build directory. A missing file yields an empty vector,
// which the constructor reports through EXPECT_FALSE.
inline std::vector<uint8_t> fixtureBytes(const std::string& name) {
  std::ifstream in(std::string(LUMORA_BINARY_DIR) + "/fixtures/script/" + name + ".qmv", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct ClipRig {
  ClipHost host;
  Player player{&host};
  PlayerScripts scripts{player};
  std::vector<std::string> lines;

  explicit ClipRig(const std::string& movie = "clip_stage") {
    // The traces collected here are what run returns.
    scripts.setTraceSink([this](std::string_view s) { lines.emplace_back(s); });
    std::vector<uint8_t> bytes = fixtureBytes(movie);
    EXPECT_FALSE(bytes.empty()) << movie;
    player.pushData(player.level0(), bytes.data(), bytes.size());
    player.endOfData(player.level0());
    nextFrame();
  }
  // Moves the clock forward by the timer interval (or by 1 ms when none is set) and ticks,
  // returning at the first tick that advances a frame. With a 50 ms interval the clock reads 1050,
  // 1100 and so on. After 1000 ticks without a frame it returns anyway.
  void nextFrame() {
    for (int i = 0; i < 1000; ++i) {
      host.now += host.interval > 0 ? host.interval : 1;
      player.tick(true);
      if (player.framesAdvancedLastTick() > 0) return;
    }
  }
  ScriptRuntime& rt() { return scripts.runtime(); }
  InstanceClip* root() { return InstanceClip::of(player.level0().root); }
  InstanceClip* clip(const std::string& path) { return InstanceClip::of(scripts.resolveTarget(root(), path)); }

  // Runs the list as timeline code of `owner` (default the root) and
  // returns the traced lines joined by newlines.
  std::string run(std::string_view text, InstanceClip* owner = nullptr, int version = 7) {
    std::vector<uint8_t> code = assemble(text, version);
    // The list is cleared first so the result holds only this run's traces.
    lines.clear();
    scripts.interpreter().runList(code, owner ? owner : root(), version);
    std::string out;
    // Joins the lines with newlines between them and none at the end; {"a", "b"} gives "a\nb", and
    // no traces give "".
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
  }

  // Calls native (class, method) with `self` as this.
  ScriptValue call(int classNumber, int method, const ScriptValue& self, std::vector<ScriptValue> args = {}) {
    // A fresh native object is made on every call.
    ScriptObject* f = makeTableNative(rt(), classNumber, method);
    ScriptValue result;
    callFunction(rt(), ScriptValue::object(f), self, args, result, root());
    return result;
  }
  ScriptValue str(std::string_view s) { return ScriptValue::string(ScriptString::make(s, 7)); }
  std::string text(const ScriptValue& v) { return toText(rt(), v); }
};

}  // namespace lumora::test
