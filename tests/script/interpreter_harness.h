#pragma once
// Runs action lists written in the assembler's text form and collects what
// they trace, one line per call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/vm/action_interpreter.h"
#include "script/lib/global_object.h"
#include "script/vm/script_runtime.h"
#include "tests/script/fake_clip.h"
#include "tests/script/native_classes.h"
#include "tools/action_assembler.h"

namespace lumora::test {

class TraceHost : public ScriptHost {
 public:
  void trace(std::string_view text) override { lines.emplace_back(text); }
  bool confirmAbortScript() override {
    ++questions;
    return questions >= answerYesAt;
  }
  MovieClip* rootClip() override { return root; }
  std::vector<std::string> lines;
  MovieClip* root = nullptr;
  int answerYesAt = 1;  // the question whose answer is yes
  int questions = 0;
};

inline std::vector<uint8_t> assemble(std::string_view text, int version = 7) {
  std::vector<uint8_t> code;
  kit::AsmError error;
  if (!kit::assembleActions(text, "case", 1, version, code, error))
    ADD_FAILURE() << "line " << error.line << ": " << error.reason;
  return code;
}

struct Interp {
  ScriptEmbedder embedder;
  ScriptRuntime rt;
  TraceHost host;
  ActionInterpreter interp{rt, &host};
  std::unique_ptr<FakeClip> root;
  explicit Interp(int version = 7) {
    registerNativeClasses(rt, embedder);
    makeGlobalObject(rt);
    root = std::make_unique<FakeClip>(rt, "_level0", ClipKind::Sprite, version);
    host.root = root.get();
  }

  // Runs the list as timeline code of the root clip; returns the trace
  // lines joined by newlines.
  std::string run(std::string_view text, int version = 7) {
    std::vector<uint8_t> code = assemble(text, version);
    host.lines.clear();
    interp.runList(code, nullptr, version);
    return traced();
  }
  std::string traced() const {
    std::string out;
    for (const std::string& line : host.lines) {
      if (!out.empty()) out += '\n';
      out += line;
    }
    return out;
  }
};

}  // namespace lumora::test
