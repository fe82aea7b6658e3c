#pragma once
// What a long batch render tells the person watching its terminal: the
// frame it is at, of how many, and the frames per second on one line that
// rewrites itself, then a one-line summary. Nothing when the output is no
// terminal (scripts read stderr for reasons) or --quiet was given.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lumora {

class RenderProgress {
 public:
  RenderProgress(std::FILE* out, bool shown, int32_t total);
  void frameShown(int32_t shown);
  // `written` says where the frames and the sound went ("" for nowhere).
  void finish(int32_t shown, const std::string& written);

  // Whether a stream is a terminal.
  static bool isTerminal(std::FILE* stream);

 private:
  double secondsSinceStart() const;

  std::FILE* out_;
  bool shown_;
  int32_t total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastLine_;
  bool lineOpen_ = false;
};

}  // namespace lumora
