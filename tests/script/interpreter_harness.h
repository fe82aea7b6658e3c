#pragma once
// Runs action lists written in the assembler's text form and collects what
// they trace, one line per call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/action_interpreter.h"
#include "script/global_object.h"
#include "script/script_runtime.h"
#include "tools/action_assembler.h"

namespace lumora::test {

class TraceHost : public ScriptHost {
 public:
  void trace(std::string_view text) override { lines.emplace_back(text); }
  bool confirmAbortScript() override {
    ++questions;
    return answer;
  }
  std::vector<std::string> lines;
  bool answer = true;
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
  ScriptRuntime rt;
  TraceHost host;
  ActionInterpreter interp{rt, &host};
  Interp() { makeGlobalObject(rt); }

  // Runs the list as timeline code without a clip; returns the trace lines
  // joined by newlines.
  std::string run(std::string_view text, int version = 7) {
    std::vector<uint8_t> code = assemble(text, version);
    host.lines.clear();
    interp.runList(code, nullptr, version);
    std::string out;
    for (const std::string& line : host.lines) {
      if (!out.empty()) out += '\n';
      out += line;
    }
    return out;
  }
};

}  // namespace lumora::test
