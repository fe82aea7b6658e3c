/*
 * Builds a DecodedList by walking the chain of records from offset 0 once. Each record gets an
 * instruction, and its byte offset goes into an ascending table. A second pass turns every
 * alternative and branch offset into an instruction index through at(). opFor chooses the codes
 * the dispatch loop runs by itself, and decodePush turns push items into ready constants or into
 * indices resolved at run time. at() maps any offset to an instruction by binary search, and
 * madeFrom compares against the kept copy to check a cache hit.
 */
#include "script/vm/decoded_list.h"

#include <algorithm>
#include <cstring>

#include "script/vm/action_payloads.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {
namespace {

// Codes left out here become Generic and run through their handler. A_ADD and A_ADD_TYPED share
// Add because both take the same fast path when both operands are numbers.
DecodedOp opFor(uint8_t code) {
  switch (code) {
    case A_PUSH:
      return DecodedOp::Push;
    case A_STORE_REGISTER:
      return DecodedOp::StoreRegister;
    case A_JUMP:
      return DecodedOp::Jump;
    case A_IF:
      return DecodedOp::If;
    case A_POP:
      return DecodedOp::Pop;
    case A_ADD:
    case A_ADD_TYPED:
      return DecodedOp::Add;
    case A_SUBTRACT:
      return DecodedOp::Subtract;
    case A_MULTIPLY:
      return DecodedOp::Multiply;
    case A_INCREMENT:
      return DecodedOp::Increment;
    case A_DECREMENT:
      return DecodedOp::Decrement;
    case A_LESS_TYPED:
      return DecodedOp::LessTyped;
    case A_NOT:
      return DecodedOp::Not;
    default:
      return DecodedOp::Generic;
  }
}

// The push items of one record as doPush reads them: an unknown type byte
// is an undefined slot, a cut item is an undefined slot that ends the list.
void decodePush(const uint8_t* data, const ActionRecord& record, int version, std::vector<DecodedPushItem>& items) {
  // Items are appended straight into the list's shared item vector, so the caller measures this
  // record's items by how much the vector grew.
  PayloadCursor in(data, record);
  while (!in.atEnd()) {
    PushItem item;
    const bool known = readPushItem(in, item);
    // The item is added before the failure check. A cut item therefore still appears, marked
    // Failed, and an unknown type still leaves a default Value item holding undefined.
    DecodedPushItem& d = items.emplace_back();
    if (in.failed()) {
      d.kind = DecodedPushItem::Failed;
      break;
    }
    // An unknown type byte keeps that default undefined Value and reading goes on with the next
    // item.
    if (!known) continue;
    switch (item.type) {
      case kPushString:
        // The string is built once, in the list's version, and every run shares it.
        d.value = ScriptValue::string(ScriptString::make(item.string, version));
        break;
      case kPushFloat:
        d.value = ScriptValue::number(pushFloat(item));
        break;
      case kPushNull:
        d.value = ScriptValue::null();
        break;
      case kPushRegister:
        d.kind = DecodedPushItem::Register;
        d.index = item.index;
        break;
      case kPushBoolean:
        d.value = ScriptValue::boolean(item.index != 0);
        break;
      case kPushDouble:
        d.value = ScriptValue::number(pushDouble(item));
        break;
      case kPushInteger:
        d.value = ScriptValue::number(item.integer);
        break;
      case kPushConstant8:
      case kPushConstant16:
        d.kind = DecodedPushItem::Pool;
        d.index = item.index;
        break;
      // A known type with no case here also stays an undefined Value.
      default:
        break;
    }
  }
}

}  // namespace

RefPtr<DecodedList> DecodedList::decode(std::span<const uint8_t> code, int version,
                                        const OpcodeHandlerTable& handlers, bool keepCopy) {
  RefPtr<DecodedList> list(new DecodedList);
  DecodedList& l = *list;
  l.version_ = version;
  l.size_ = code.size();
  // Without the copy, madeFrom compares against an empty vector and so matches only empty code.
  if (keepCopy) l.copy_.assign(code.begin(), code.end());
  const uint8_t* data = code.data();
  const size_t size = code.size();

  // The chain of records from offset 0; past an A_END it goes on, since a
  // jump may land beyond it. It stops at the end or at a record cut by it.
  size_t offset = 0;
  // The instruction and its offset are pushed before the read. A cut record, or an offset at or
  // past the end, therefore leaves a final instruction with the default End op, and that
  // instruction becomes endIndex_.
  for (;;) {
    DecodedInstruction& ins = l.instructions_.emplace_back();
    l.offsets_.push_back(static_cast<uint32_t>(offset));
    const ActionStep step = readActionRecord(data, size, offset, ins.record);
    if (step == ActionStep::Truncated || offset >= size) break;
    // The next iteration pushes the following instruction at record.end(), so next points to the
    // index it will get.
    ins.next.index = static_cast<uint32_t>(l.instructions_.size());
    ins.next.offset = ins.record.end();
    // A_END keeps the End op, but the walk continues so that records a jump may reach beyond it
    // still get instructions.
    if (step == ActionStep::End) {
      offset = ins.next.offset;
      continue;
    }
    const uint8_t opcode = ins.record.code;
    ins.handler = handlers[opcode];
    // A code with no handler becomes Skip; the loop counts it but does nothing.
    ins.op = ins.handler ? opFor(opcode) : DecodedOp::Skip;
    if (ins.handler && fusesBooleanResult(opcode)) {
      ins.hasFollowers = true;
      ins.followers = peekBooleanFollowers(data, size, ins.record.end());
    }
    switch (ins.op) {
      case DecodedOp::Push:
        ins.firstItem = static_cast<uint32_t>(l.items_.size());
        decodePush(data, ins.record, version, l.items_);
        ins.itemCount = static_cast<uint32_t>(l.items_.size()) - ins.firstItem;
        break;
      case DecodedOp::StoreRegister: {
        PayloadCursor in(data, ins.record);
        ins.registerIndex = in.u8();
        if (in.failed()) {
          ins.op = DecodedOp::Skip;
          break;
        }
        size_t afterPop = 0;
        // With a fused A_POP, alternative goes past the pop. next still names the pop's own
        // instruction, so a jump onto the pop lands there.
        ins.fusedPop = peekStoreRegisterPop(data, size, ins.record.end(), afterPop);
        if (ins.fusedPop) ins.alternative.offset = afterPop;
        break;
      }
      case DecodedOp::Jump:
      case DecodedOp::If: {
        // The target is the record's end plus a signed 16-bit offset. A negative result goes to
        // the buffer's end; for example, an end of 20 with -30 gives -10, which becomes size.
        const int64_t to = static_cast<int64_t>(ins.record.end()) + PayloadCursor(data, ins.record).s16();
        ins.alternative.offset = to < 0 ? size : static_cast<size_t>(to);
        break;
      }
      default:
        break;
    }
    // For a fused boolean result, alternative is set past the followers, and branch is computed
    // relative to that same point.
    if (ins.hasFollowers) {
      ins.alternative.offset = ins.followers.next;
      if (ins.followers.branch) {
        const int64_t to = static_cast<int64_t>(ins.followers.next) + ins.followers.offset;
        ins.branch.offset = to < 0 ? size : static_cast<size_t>(to);
      }
    }
    offset = ins.next.offset;
  }
  // Both break paths leave the last instruction with the End op, so offsets at or past the end all
  // map here.
  l.endIndex_ = static_cast<uint32_t>(l.instructions_.size() - 1);

  // Targets resolve once every record has its instruction.
  for (DecodedInstruction& ins : l.instructions_) {
    // End instructions have no targets, so their alternative and branch stay unresolved.
    if (ins.op == DecodedOp::End) continue;
    // A target inside a record resolves to kMidRecord, which makes the loop hand over to the byte
    // loop.
    ins.alternative.index = l.at(ins.alternative.offset).index;
    ins.branch.index = l.at(ins.branch.offset).index;
  }
  return list;
}

// The exact offset is always kept, even when the index is only the shared end. For offsets 0, 5
// and 12 in 20 bytes, at(5) gives index 1, at(7) gives kMidRecord, and at(25) gives endIndex_ with
// offset 25.
DecodedTarget DecodedList::at(size_t offset) const {
  DecodedTarget target;
  target.offset = offset;
  if (offset >= size_) {
    target.index = endIndex_;
    return target;
  }
  auto it = std::lower_bound(offsets_.begin(), offsets_.end(), static_cast<uint32_t>(offset));
  if (it != offsets_.end() && *it == offset) target.index = static_cast<uint32_t>(it - offsets_.begin());
  return target;
}

// memcmp is skipped for empty code, whose data pointer may be null.
bool DecodedList::madeFrom(std::span<const uint8_t> code, int version) const {
  return version == version_ && code.size() == copy_.size() &&
         (code.empty() || std::memcmp(code.data(), copy_.data(), code.size()) == 0);
}

}  // namespace lumora
