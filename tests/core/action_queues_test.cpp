/*
 * Drives ActionQueues with a Runner that records each entry it is handed. The entry's length field
 * is used as a one-character mark, and actions points at a one-byte array, so the run order reads
 * as a string. The Runner appends to the queues from inside run, which shows where runAll places
 * work queued during a run. The other tests check append's refusals and per-timeline cancelling on
 * unload.
 */
#include "core/stage/action_queues.h"

#include <gtest/gtest.h>

#include <string>

#include "core/stage/instance_object.h"

namespace lumora {
namespace {

struct Runner : ActionRunner {
  ActionQueues* queues = nullptr;
  InstanceObject* owner = nullptr;
  std::string order;
  void run(const ActionEntry& entry) override {
    // The mark is held in length.
    order += char(entry.length);
    // The first frame entry queues init and construction work behind it.
    if (entry.length == 'f') {
      // Appended while runAll is in progress; the result string shows when these entries run.
      queues->append(QueueKind::Construct, make('c'), 7);
      queues->append(QueueKind::Init, make('i'), 7);
    }
  }
  ActionEntry make(uint32_t mark) {
    ActionEntry e;
    static const uint8_t bytes[] = {0};
    e.actions = bytes;
    e.length = mark;
    e.owner = owner;
    return e;
  }
};

TEST(ActionQueuesTest, InitBeforeConstructionBeforeFrameEvenWhenQueuedLater) {
  ActionQueues queues;
  InstanceObject owner;
  Runner runner;
  runner.queues = &queues;
  runner.owner = &owner;
  queues.append(QueueKind::Frame, runner.make('f'), 7);
  queues.append(QueueKind::Frame, runner.make('g'), 7);
  queues.append(QueueKind::Deferred, runner.make('d'), 7);
  queues.append(QueueKind::Construct, runner.make('C'), 7);
  queues.append(QueueKind::Init, runner.make('I'), 7);
  queues.moveDeferredToFront();
  EXPECT_EQ(queues.runAll(runner), 7);
  EXPECT_EQ(runner.order, "ICdficg");
}

TEST(ActionQueuesTest, AppendRules) {
  ActionQueues queues;
  InstanceObject owner;
  ActionEntry handler;
  handler.method = 0;
  handler.owner = &owner;
  // An entry with a method and no actions is refused below version 6.
  EXPECT_FALSE(queues.append(QueueKind::Frame, handler, 5));  // handler calls need version 6
  EXPECT_TRUE(queues.append(QueueKind::Frame, handler, 6));
  ActionEntry ownerless;
  static const uint8_t bytes[] = {0};
  ownerless.actions = bytes;
  // An entry without an owner is refused.
  EXPECT_FALSE(queues.append(QueueKind::Frame, ownerless, 7));
  // Closing Init refuses only Init entries; Frame still accepts them.
  queues.close(QueueKind::Init);
  EXPECT_FALSE(queues.append(QueueKind::Init, handler, 7));
  EXPECT_TRUE(queues.append(QueueKind::Frame, handler, 7));
  EXPECT_EQ(queues.queue(QueueKind::Frame).size(), 2u);
}

TEST(ActionQueuesTest, UnloadCancelKeepsOnlyUnloadHandlers) {
  ActionQueues queues;
  InstanceObject owner;
  // Two distinct addresses stand for two timelines.
  Timeline* a = reinterpret_cast<Timeline*>(0x10);
  Timeline* b = reinterpret_cast<Timeline*>(0x20);
  static const uint8_t bytes[] = {0};
  auto entry = [&](Timeline* t, uint32_t event) {
    ActionEntry e;
    e.actions = bytes;
    e.timeline = t;
    e.owner = &owner;
    e.event = event;
    return e;
  };
  queues.append(QueueKind::Frame, entry(a, 0), 7);
  queues.append(QueueKind::Frame, entry(a, ActionQueues::kUnloadEvent), 7);
  queues.append(QueueKind::Deferred, entry(a, 0x1), 7);
  queues.append(QueueKind::Frame, entry(b, 0), 7);
  // Drops a's plain frame entry and its deferred entry, keeping a's unload entry and b's entry.
  queues.cancelForUnload(a);
  EXPECT_EQ(queues.queue(QueueKind::Frame).size(), 2u);
  EXPECT_TRUE(queues.queue(QueueKind::Deferred).empty());
  EXPECT_TRUE(queues.hasUnloadFor(a));
  // Also drops a's unload entry, which leaves only b's.
  queues.cancelAll(a);
  EXPECT_FALSE(queues.hasUnloadFor(a));
  EXPECT_EQ(queues.queue(QueueKind::Frame).size(), 1u);
}

}  // namespace
}  // namespace lumora
