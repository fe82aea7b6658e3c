/*
 * Keeps script interval timers in a map ordered by id and fires the due ones. Removal is put off
 * while a firing pass runs, so the loop's iterator stays valid. add hands out ever-growing ids.
 * clear always only marks a timer, and clearAll only marks during a pass. removeCleared, which
 * does nothing during a pass, erases the marked ones.
 */
#include "core/player/interval_timers.h"

#include "base/frame_clock.h"

namespace lumora {

int32_t IntervalTimers::add(double intervalMs, int32_t now, std::unique_ptr<IntervalCall> call) {
  // Cleared timers still take slots until removeCleared runs, so the limit counts them.
  if (timers_.size() >= maxTimers_) {
    if (refused_) refused_();
    return 0;
  }
  // Ids are never reused, because the counter only grows.
  int32_t id = nextId_++;
  IntervalTimer& timer = timers_[id];
  timer.interval = intervalMs;
  timer.lastFired = now;
  timer.call = std::move(call);
  return id;
}

bool IntervalTimers::clear(int32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || it->second.cleared) return false;
  it->second.cleared = true;
  return true;
}

void IntervalTimers::service(Mode mode, int32_t now, int32_t frameDelay,
                             const std::function<void()>& afterFire,
                             const std::function<int32_t()>& clock) {
  servicing_ = true;
  // Ids are visited in order; a timer added by a call gets a larger id and
  // is reached in this pass only if it is already due.
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    IntervalTimer& timer = it->second;
    if (timer.cleared) continue;
    // A timer whose owner is gone is marked rather than erased, which keeps the iterator valid.
    if (!timer.call || !timer.call->ownerAlive()) {
      timer.cleared = true;
      continue;
    }
    // Between frames, a 100 ms timer under an 83 ms frame delay is skipped and waits for the frame
    // pass.
    if (mode == Mode::BetweenFrames && timer.interval > double(frameDelay)) continue;
    // clockDifference copes with clock wrap. For example, a timer with lastFired 1000 and interval
    // 50 fires once now reaches 1050.
    if (double(clockDifference(now, timer.lastFired)) < timer.interval) continue;
    timer.call->call();
    if (afterFire) afterFire();
    // Recorded after the call and afterFire, so the next interval counts from when that work
    // ended.
    timer.lastFired = clock ? clock() : now;
  }
  servicing_ = false;
}

void IntervalTimers::clearAll() {
  if (!servicing_) {
    timers_.clear();
    return;
  }
  for (auto& item : timers_) item.second.cleared = true;
}

void IntervalTimers::removeCleared() {
  if (servicing_) return;
  std::erase_if(timers_, [](const auto& item) { return item.second.cleared; });
}

const IntervalTimer* IntervalTimers::find(int32_t id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? nullptr : &it->second;
}

}  // namespace lumora
