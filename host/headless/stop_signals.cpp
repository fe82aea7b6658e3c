/*
 * Blocks SIGINT and SIGTERM for the constructing thread until destruction; take() collects a
 * pending one without waiting.
 */
#include "host/headless/stop_signals.h"

#include <ctime>

namespace lumora {

StopSignals::StopSignals() {
  sigemptyset(&stops_);
  sigaddset(&stops_, SIGINT);
  sigaddset(&stops_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops_, &previous_);
}

StopSignals::~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int StopSignals::take() {
  sigset_t pending;
  // With nothing pending this returns 0 early; the zero timeout keeps sigtimedwait from blocking.
  if (sigpending(&pending) != 0) return 0;
  if (!sigismember(&pending, SIGINT) && !sigismember(&pending, SIGTERM)) return 0;
  const timespec now{0, 0};
  const int signal = sigtimedwait(&stops_, nullptr, &now);
  return signal > 0 ? signal : 0;
}

}  // namespace lumora
