#pragma once
// The table of script interval timers. A timer fires when the clock has
// reached its last firing time plus its interval; between frames only the
// timers whose interval fits within one frame delay are looked at, so slow
// timers cost nothing on the many ticks that advance no frame.
//
// Timers are examined in ascending id order, which keeps runs repeatable.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace lumora {

// The call a timer makes: the script engine fills it with a function or a
// method and its argument list.
class IntervalCall {
 public:
  virtual ~IntervalCall() = default;
  // False once the object that owns the function no longer exists.
  virtual bool ownerAlive() const { return true; }
  virtual void call() = 0;
};

struct IntervalTimer {
  double interval = 0;
  int32_t lastFired = 0;
  bool cleared = false;
  std::unique_ptr<IntervalCall> call;
};

class IntervalTimers {
 public:
  enum class Mode : uint8_t { Frame = 0, BetweenFrames = 1 };
  // Timers that create timers would otherwise fill memory.
  static constexpr size_t kDefaultMaxTimers = 10000;

  // At most `count` timers in the table (cleared ones count until they are
  // dropped); `refused` runs for each add turned away.
  void setMaxTimers(size_t count, std::function<void()> refused) {
    maxTimers_ = count;
    refused_ = std::move(refused);
  }
  // Returns the new timer's id (from 1), or 0 when the table is full.
  int32_t add(double intervalMs, int32_t now, std::unique_ptr<IntervalCall> call);
  // Marks a timer cleared; it is dropped after the next frame tick.
  bool clear(int32_t id);

  // Fires the due timers. afterFire runs after each call (the action queue
  // and an update the script asked for); clock gives the time to record as
  // the last firing, since the call itself takes time.
  void service(Mode mode, int32_t now, int32_t frameDelay,
               const std::function<void()>& afterFire, const std::function<int32_t()>& clock);

  void removeCleared();
  // Drops every timer; while a pass runs they are only marked cleared.
  void clearAll();
  size_t size() const { return timers_.size(); }
  const IntervalTimer* find(int32_t id) const;

 private:
  std::map<int32_t, IntervalTimer> timers_;
  int32_t nextId_ = 1;
  size_t maxTimers_ = kDefaultMaxTimers;
  std::function<void()> refused_;
  bool servicing_ = false;
};

}  // namespace lumora
