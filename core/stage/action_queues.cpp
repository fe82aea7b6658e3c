/*
 * Keeps four entry lists indexed by QueueKind, each with a closed flag. Entries go in at the tail,
 * come out one at a time from the first runnable list, and are removed by timeline when instances
 * go.
 */
#include "core/stage/action_queues.h"

#include <algorithm>

namespace lumora {

bool ActionQueues::appendTo(ActionList& list, const ActionEntry& entry, int movieVersion) {
  // appendTo ignores the closed flags, so a caller that passes its own list bypasses them.
  if (entry.isHandlerCall() && movieVersion < 6) return false;
  if (!entry.owner) return false;
  list.push_back(entry);
  return true;
}

bool ActionQueues::append(QueueKind kind, const ActionEntry& entry, int movieVersion) {
  if (closed_[int(kind)]) return false;
  return appendTo(lists_[int(kind)], entry, movieVersion);
}

// The whole deferred list goes in ahead of every frame entry and keeps its own order: deferred
// [d1, d2] and frame [f1] become [d1, d2, f1].
void ActionQueues::moveDeferredToFront() {
  ActionList& deferred = lists_[int(QueueKind::Deferred)];
  ActionList& frame = lists_[int(QueueKind::Frame)];
  frame.insert(frame.begin(), deferred.begin(), deferred.end());
  deferred.clear();
}

bool ActionQueues::takeNext(ActionEntry& entry) {
  for (QueueKind kind : {QueueKind::Init, QueueKind::Construct, QueueKind::Frame}) {
    ActionList& list = lists_[int(kind)];
    for (auto it = list.begin(); it != list.end(); ++it) {
      // Held entries are skipped but not moved, so a later entry in the same list may run before
      // an earlier held one, and a list whose entries are all held falls through to the next kind.
      if (holdTest_ && holdTest_(*it)) continue;
      entry = *it;
      // The method returns right after the erase, so the loop never touches the invalidated
      // iterator.
      list.erase(it);
      return true;
    }
  }
  return false;
}

int ActionRunner::runQueues(ActionQueues& queues) { return queues.runAll(*this); }

int ActionQueues::runAll(ActionRunner& runner) {
  int count = 0;
  ActionEntry entry;
  // takeNext starts again from Init on every call, so an init entry queued by a running frame
  // entry runs before the frame entries that remain.
  while (takeNext(entry)) {
    runner.run(entry);
    count++;
  }
  return count;
}

void ActionQueues::cancelForUnload(const Timeline* timeline) {
  for (ActionList& list : lists_) {
    std::erase_if(list, [timeline](const ActionEntry& e) {
      // Unload entries are kept so the instance's unload handler still runs; hasUnloadFor reports
      // it as pending until it is taken.
      return e.timeline == timeline && e.event != kUnloadEvent;
    });
  }
}

void ActionQueues::cancelAll(const Timeline* timeline) {
  for (ActionList& list : lists_) {
    std::erase_if(list, [timeline](const ActionEntry& e) { return e.timeline == timeline; });
  }
}

bool ActionQueues::hasUnloadFor(const Timeline* timeline) const {
  for (const ActionList& list : lists_) {
    for (const ActionEntry& e : list) {
      if (e.timeline == timeline && e.event == kUnloadEvent) return true;
    }
  }
  return false;
}

void ActionQueues::closeAll() { std::fill(std::begin(closed_), std::end(closed_), true); }

void ActionQueues::reopenAll() { std::fill(std::begin(closed_), std::end(closed_), false); }

bool ActionQueues::runnableEmpty() const {
  return lists_[int(QueueKind::Init)].empty() && lists_[int(QueueKind::Construct)].empty() &&
         lists_[int(QueueKind::Frame)].empty();
}

void ActionQueues::clear() {
  for (ActionList& list : lists_) list.clear();
}

}  // namespace lumora
