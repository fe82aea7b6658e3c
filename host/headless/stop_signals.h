#pragma once
// Ctrl+C and kill -TERM during a headless run: the signals are held back
// while the run plays and looked for between frames, so a stopped run
// still closes its files (the WAV header gets its sizes) and ends with
// the usual status of a stopped program, 128 + the signal's number.
#include <signal.h>

namespace lumora {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The stop signal that arrived, taken, or 0.
  int take();

 private:
  sigset_t stops_;
  sigset_t previous_;
};

}  // namespace lumora
