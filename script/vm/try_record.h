#pragma once
// One open A_TRY of a running list. The blocks are code addresses within
// the list (end exclusive; an absent block has start and end 0). Once a
// throw has been caught by a record that also has a finally block, the
// record stands for the catch block (as its try block) and has no catch
// block left, so a throw from the catch block still runs the finally block.
#include <cstddef>
#include <cstdint>

#include "script/vm/atom.h"

namespace lumora {

// What travels out of a block when it ends early.
enum class Completion : uint8_t { None = 0, Throw = 1, Return = 2 };

struct TryRecord {
  size_t tryStart = 0, tryEnd = 0;
  size_t catchStart = 0, catchEnd = 0;
  size_t finallyStart = 0, finallyEnd = 0;
  size_t stackDepth = 0;    // value-stack depth when A_TRY ran
  int catchRegister = -1;   // -1: the catch variable is a name
  bool handlerEntered = false;  // the finally block is running
  Completion saved = Completion::None;  // completion held while it runs
  AtomRef catchName;

  bool hasCatch() const { return catchEnd != 0; }
  bool hasFinally() const { return finallyEnd != 0; }
  bool tryContains(size_t offset) const { return offset >= tryStart && offset < tryEnd; }
  bool finallyContains(size_t offset) const { return offset >= finallyStart && offset < finallyEnd; }
};

}  // namespace lumora
