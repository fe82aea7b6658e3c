#pragma once
// A player under test: a host with a hand-driven clock and a script binding
// that records what the action queues hand it.
#include <string>
#include <vector>

#include "core/stage/clip_events.h"
#include "core/stage/display_dump.h"
#include "core/stage/instance.h"
#include "core/player/player.h"
#include "tests/core/timeline_bytes.h"

namespace lumora::testing {

struct TestHost : HostOperations {
  int32_t now = 1000;
  int32_t timerInterval = -1;
  int32_t width = -1, height = -1;
  std::vector<std::string> commands;

  int32_t clock() override { return now; }
  bool startTimer(int32_t interval, int32_t caret) override {
    timerInterval = interval;
    return true;
  }
  void resizeToMovie(int32_t w, int32_t h) override {
    width = w;
    height = h;
  }
  void hostCommand(const char* command, const char* argument) override {
    commands.push_back(command);
  }
};

// Records each entry run: the marker byte of an action list ("a7"), or the
// handler index of a handler call ("h0"); activations are left out.
struct RecordingScripts : ScriptBinding {
  std::vector<std::string> ran;
  InstanceObject* createInstanceObject(Instance&) override { return new InstanceObject; }
  void releaseInstanceObject(Instance& instance) override {
    delete instance.object;
    instance.object = nullptr;
  }
  void run(const ActionEntry& entry) override {
    // Class bindings of version-6 instances carry no code of their own.
    if (!entry.actions && entry.method < 0 && entry.event == kClipEventConstruct) return;
    if (entry.actions && entry.length > 0) {
      ran.push_back("a" + std::to_string(entry.actions[0]));
    } else {
      ran.push_back("h" + std::to_string(entry.method));
    }
  }
  std::string take() {
    std::string out;
    for (const std::string& s : ran) out += (out.empty() ? "" : " ") + s;
    ran.clear();
    return out;
  }
};

struct PlayerRig {
  TestHost host;
  RecordingScripts scripts;
  Player player{&host};

  // `sourceEnded` false: the rest of the movie may still arrive.
  explicit PlayerRig(const testbytes::Bytes& movie, bool sourceEnded = true) {
    player.setScriptBinding(&scripts);
    player.pushData(player.level0(), movie.data(), movie.size());
    if (sourceEnded) player.endOfData(player.level0());
  }
  // Ticks until a frame advances (at most `limit` ticks of the timer).
  void nextFrame(int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      host.now += host.timerInterval > 0 ? host.timerInterval : 1;
      player.tick(true);
      if (player.framesAdvancedLastTick() > 0) return;
    }
  }
  std::string dump() { return dumpDisplayList(player.displayList(), 0); }
  Movie& movie() { return player.level0(); }
  Instance* level() { return player.level0().root; }
  Instance* at(int32_t depth, Instance* parent = nullptr) {
    return DisplayList::childAt(parent ? *parent : *level(), depth);
  }
};

}  // namespace lumora::testing
