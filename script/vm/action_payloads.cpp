/*
 * Decodes the payloads of push, function-definition and try records through a PayloadCursor. Each
 * reader first resets its output to defaults and reports success only if the cursor never ran
 * short. tryRanges turns a decoded try header into the code addresses of its blocks.
 */
#include "script/vm/action_payloads.h"

#include <cstring>

namespace lumora {

bool readPushItem(PayloadCursor& cursor, PushItem& item) {
  item = PushItem{};
  item.type = cursor.u8();
  switch (item.type) {
    case kPushString:
      item.string = cursor.string();
      break;
    case kPushFloat:
      item.floatBits = cursor.u32();
      break;
    case kPushNull:
    case kPushUndefined:
      break;
    case kPushRegister:
    case kPushBoolean:
    case kPushConstant8:
      // The register number, the boolean byte and the 8-bit constant index all land in the one
      // index field.
      item.index = cursor.u8();
      break;
    case kPushDouble: {
      uint64_t high = cursor.u32();
      // The high word comes first: high 0x3FF00000 and low 0 give 0x3FF0000000000000, the bits of
      // 1.0.
      item.doubleBits = high << 32 | cursor.u32();
      break;
    }
    case kPushInteger:
      item.integer = cursor.s32();
      break;
    case kPushConstant16:
      item.index = cursor.u16();
      break;
    // An unknown type returns false without checking the cursor, and item.type keeps the unknown
    // byte.
    default:
      return false;
  }
  return !cursor.failed();
}

float pushFloat(const PushItem& item) {
  float value;
  std::memcpy(&value, &item.floatBits, sizeof value);
  return value;
}

double pushDouble(const PushItem& item) {
  double value;
  std::memcpy(&value, &item.doubleBits, sizeof value);
  return value;
}

bool readFunctionHeader(PayloadCursor& cursor, bool registerBased, FunctionHeader& header) {
  header = FunctionHeader{};
  header.registerBased = registerBased;
  header.name = cursor.string();
  uint16_t count = cursor.u16();
  // Only the register-based form has the register count and flags, which sit between the parameter
  // count and the parameters.
  if (registerBased) {
    header.registerCount = cursor.u8();
    header.flags = cursor.u16();
  }
  // Every parameter takes at least its terminator, so a count larger than the
  // payload fails here rather than reserving for it.
  for (uint32_t i = 0; i < count && !cursor.failed(); ++i) {
    FunctionParam param;
    if (registerBased) param.reg = cursor.u8();
    param.name = cursor.string();
    header.params.push_back(param);
  }
  header.bodySize = cursor.u16();
  return !cursor.failed();
}

bool readTryHeader(PayloadCursor& cursor, TryHeader& header) {
  header = TryHeader{};
  header.flags = cursor.u8();
  header.trySize = cursor.u16();
  header.catchSize = cursor.u16();
  header.finallySize = cursor.u16();
  if (header.flags & kTryCatchInRegister)
    header.catchRegister = cursor.u8();
  else
    header.catchName = cursor.string();
  return !cursor.failed();
}

// With recordEnd 100, trySize 10, catchSize 5, finallySize 3 and both flags set: try is [100,110),
// catch [110,115) and finally [115,118). Without the catch flag the finally block starts at 110,
// whatever catchSize holds.
TryRanges tryRanges(const TryHeader& header, size_t recordEnd) {
  TryRanges ranges;
  ranges.tryStart = recordEnd;
  ranges.tryEnd = recordEnd + header.trySize;
  size_t next = ranges.tryEnd;
  if (header.flags & kTryHasCatch) {
    ranges.catchStart = next;
    ranges.catchEnd = next + header.catchSize;
    next = ranges.catchEnd;
  }
  if ((header.flags & kTryHasFinally) && header.finallySize != 0) {
    ranges.finallyStart = next;
    ranges.finallyEnd = next + header.finallySize;
  }
  return ranges;
}

}  // namespace lumora
