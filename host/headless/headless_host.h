#pragma once
// The host of a headless run: no window, no devices, and a virtual clock.
// The clock starts at a fixed value and moves by the timer interval at
// every tick, as a punctual timer would deliver ticks, so the same movie
// always gives the same frames.
#include <cstdint>
#include <string>

#include "core/player/host_operations.h"
#include "core/input/key_state_table.h"
#include "host/host_commands.h"

namespace lumora {

class HeadlessHost : public HostOperations, public HostCommandTarget {
 public:
  static constexpr int32_t kClockStart = 1000;

  int32_t clock() override { return now_; }
  bool startTimer(int32_t intervalMs, int32_t caretMs) override;
  void stopTimer() override { timerRunning_ = false; }
  void resizeToMovie(int32_t width, int32_t height) override;
  // Quit ends the run; exec starts programs from beside the executable, as
  // a projector does; the window commands have nothing to act on.
  void hostCommand(const char* command, const char* argument) override;
  void quitCommand() override { quitCommand_ = true; }
  std::string execFolder() override;
  // Nobody can answer the slow-script question: the script is stopped, and
  // stderr says so.
  bool confirmAbortScript() override;
  void warning(const char* text) override;
  // The view: the --size given, else the movie's size.
  void getClientRect(ClientRect& rect) override;
  void setViewSize(int32_t width, int32_t height) {
    viewWidth_ = width;
    viewHeight_ = height;
  }

  // The keyboard of a headless run: scripted key events fill the table,
  // and the view has the focus until an event takes it away.
  bool hasFocus() override { return focused_; }
  void setFocused(bool on) {
    focused_ = on;
    if (!on) keys_.releaseAll();
  }
  uint8_t keyState(int32_t virtualKey) override { return keys_.state(virtualKey); }
  KeyStateTable& keys() { return keys_; }

  // One timer period passes.
  void advanceClock() { now_ = int32_t(uint32_t(now_ + interval_) & 0x7FFFFFFFu); }

  bool timerRunning() const { return timerRunning_; }
  int32_t timerInterval() const { return interval_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool quitAsked() const { return quitCommand_; }

 private:
  int32_t now_ = kClockStart;
  int32_t interval_ = 1;
  bool timerRunning_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool quitCommand_ = false;
  int32_t viewWidth_ = 0;
  int32_t viewHeight_ = 0;
  bool focused_ = true;
  KeyStateTable keys_;
};

}  // namespace lumora
