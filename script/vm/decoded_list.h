#pragma once
// An action list decoded once into an array of instructions, one per record
// on the chain of records that starts at offset 0, so that running it again
// does not read headers, parse push items, build strings or look for the
// fused followers of a record.
//
// Every record keeps an instruction of its own, so a jump into a fused
// group, or to any record boundary, lands on an instruction exactly as the
// byte loop lands on the record. What the decoder cannot describe (a jump
// into the middle of a record) is marked, and the interpreter runs the rest
// of the list through the byte loop from there.
//
// Push constants are built in the list's version; their strings are shared
// by every run and make their property-name atom once. Items that depend on
// the running context (registers, the constant pool in force) stay indices.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "script/vm/action_fusion.h"
#include "script/vm/action_reader.h"
#include "script/vm/ref_ptr.h"
#include "script/vm/script_value.h"

namespace lumora {

class OpcodeStep;
struct OpcodeHandlerTable;
using OpcodeHandler = void (*)(OpcodeStep& step);

// What the dispatch loop does with an instruction. Generic runs the opcode's
// handler; the rest are the shapes the loop runs by itself.
enum class DecodedOp : uint8_t {
  End,            // A_END, the end of the buffer or a record cut by it
  Skip,           // a code without a handler: stepped over
  Generic,
  Push,
  StoreRegister,  // a copy; with `fusedPop` a move that consumes the A_POP
  Jump,
  If,
  Pop,
  Add,            // A_ADD, A_ADD_TYPED on two numbers, else the handler
  Subtract,
  Multiply,
  Increment,
  Decrement,
  LessTyped,      // A_LESS_TYPED on two numbers with its followers, else the handler
  Not,
};

// Where execution goes: an instruction index and the exact byte offset
// (the try settlement sees the offset, also past the end of the list).
struct DecodedTarget {
  static constexpr uint32_t kMidRecord = UINT32_MAX;  // no instruction: the byte loop takes over
  uint32_t index = kMidRecord;
  size_t offset = 0;
};

struct DecodedPushItem {
  enum Kind : uint8_t { Value, Register, Pool, Failed };
  Kind kind = Value;
  uint16_t index = 0;  // register number or pool index
  ScriptValue value;   // Value: the constant (undefined for an unknown item type)
};

struct DecodedInstruction {
  DecodedOp op = DecodedOp::End;
  bool fusedPop = false;      // StoreRegister: the A_POP after it is consumed
  bool hasFollowers = false;  // the boolean result fuses with `followers`
  uint8_t registerIndex = 0;  // StoreRegister
  uint32_t firstItem = 0;     // Push: items [firstItem, firstItem + itemCount)
  uint32_t itemCount = 0;
  OpcodeHandler handler = nullptr;
  ActionRecord record;
  DecodedTarget next;         // the end of the record
  DecodedTarget alternative;  // Jump and If: the branch; fused: past the followers
  DecodedTarget branch;       // fused with an A_IF: where the taken branch goes
  BooleanFollowers followers;
};

class DecodedList {
 public:
  // Decodes `code` as it runs in `version`. The list keeps no pointer into
  // `code` unless `keepCopy` (then it holds a copy to check a cache hit).
  static RefPtr<DecodedList> decode(std::span<const uint8_t> code, int version, const OpcodeHandlerTable& handlers,
                                    bool keepCopy);

  const DecodedInstruction* instructions() const { return instructions_.data(); }
  const DecodedPushItem* items() const { return items_.data(); }
  int version() const { return version_; }
  // The instruction starting at `offset`; kMidRecord when none does.
  DecodedTarget at(size_t offset) const;
  // Whether the list was decoded from these bytes in this version (a copy
  // must have been kept).
  bool madeFrom(std::span<const uint8_t> code, int version) const;

  void retain() { ++refs_; }
  void release() {
    if (--refs_ == 0) delete this;
  }

 private:
  DecodedList() = default;
  std::vector<DecodedInstruction> instructions_;
  std::vector<DecodedPushItem> items_;
  std::vector<uint32_t> offsets_;  // of each instruction, ascending
  std::vector<uint8_t> copy_;
  size_t size_ = 0;
  uint32_t endIndex_ = 0;  // an End instruction, for offsets at or past the end
  int version_ = 7;
  uint32_t refs_ = 0;
};

}  // namespace lumora
