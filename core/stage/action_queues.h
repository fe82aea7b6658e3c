#pragma once
// The action queues of the display list, in priority order: init (sprite
// initialisation actions and initialize events), construction (activations
// of version-6 instances), frame (frame actions, clip events, handler calls)
// and deferred (load and data events raised while loading; moved in front of
// the frame queue once per frame).
//
// Whoever takes the next entry always takes it from the highest-priority
// queue that is not empty, so initialisation runs before construction and
// both before ordinary frame actions, even when they were queued later,
// while the frame queue is being run. The deferred queue is never run
// directly.
#include <cstdint>
#include <deque>
#include <functional>

namespace lumora {

class InstanceObject;
class Timeline;

struct ActionEntry {
  const uint8_t* actions = nullptr;  // byte code inside the movie buffer, or null
  uint32_t length = 0;
  Timeline* timeline = nullptr;
  int32_t method = -1;       // clip-event handler to call when actions is null
  InstanceObject* owner = nullptr;
  uint32_t event = 0;        // the clip event that queued it; 0 for frame actions

  bool isHandlerCall() const { return actions == nullptr && method >= 0; }
};

using ActionList = std::deque<ActionEntry>;

enum class QueueKind : uint8_t { Init = 0, Construct = 1, Frame = 2, Deferred = 3 };

// Runs one entry: the interpreter, once it exists.
class ActionQueues;

class ActionRunner {
 public:
  virtual ~ActionRunner() = default;
  virtual void run(const ActionEntry& entry) = 0;
  // Drains the queues; an interpreter takes the whole drain as one run.
  virtual int runQueues(ActionQueues& queues);
};

class ActionQueues {
 public:
  static constexpr uint32_t kUnloadEvent = 0x4;

  // Appends to the tail of a queue. Dropped (false): the queue was closed by
  // an abort of all scripts, a handler call for a movie below version 6, or
  // an entry without an owning script object.
  bool append(QueueKind kind, const ActionEntry& entry, int movieVersion);
  static bool appendTo(ActionList& list, const ActionEntry& entry, int movieVersion);

  // Once per frame, before the frame's actions run.
  void moveDeferredToFront();

  // Takes the next entry in priority order; false when init, construction
  // and frame queues hold nothing that may run now.
  bool takeNext(ActionEntry& entry);

  // Entries for which the test answers true stay where they are, skipped by
  // takeNext, until it answers false (a movie's actions wait for its
  // import). Null holds nothing back.
  using HoldTest = std::function<bool(const ActionEntry&)>;
  void setHoldTest(HoldTest test) { holdTest_ = std::move(test); }

  // Runs entries until the three runnable queues are empty. Entries queued
  // while running are taken in the same priority order. Returns the count.
  int runAll(ActionRunner& runner);

  // Drops every entry of a timeline except its unload handlers (the
  // timeline's instance is being removed and waits for them).
  void cancelForUnload(const Timeline* timeline);
  // Drops every entry of a timeline (it is being destroyed).
  void cancelAll(const Timeline* timeline);
  // True when an unload entry of this timeline is still queued.
  bool hasUnloadFor(const Timeline* timeline) const;

  void close(QueueKind kind) { closed_[int(kind)] = true; }
  void closeAll();
  void reopenAll();

  const ActionList& queue(QueueKind kind) const { return lists_[int(kind)]; }
  bool runnableEmpty() const;
  void clear();

 private:
  ActionList lists_[4];
  bool closed_[4] = {};
  HoldTest holdTest_;
};

}  // namespace lumora
