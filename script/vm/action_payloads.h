#pragma once
// Decoded forms of the structured action payloads: push items, function
// definitions and try records. Decoding goes through PayloadCursor, so a
// short or unterminated payload fails the cursor instead of reading on.
#include <cstdint>
#include <string_view>
#include <vector>

#include "script/vm/action_reader.h"

namespace lumora {

// A_PUSH item types, the byte before each item.
enum PushType : uint8_t {
  kPushString = 0,     // NUL-terminated string
  kPushFloat = 1,      // 32-bit float
  kPushNull = 2,
  kPushUndefined = 3,
  kPushRegister = 4,   // register u8
  kPushBoolean = 5,    // u8, non-zero is true
  kPushDouble = 6,     // high 32 bits, then low 32 bits, each little-endian
  kPushInteger = 7,    // s32
  kPushConstant8 = 8,  // constant-pool index u8
  kPushConstant16 = 9, // constant-pool index u16
};

struct PushItem {
  uint8_t type = kPushUndefined;
  std::string_view string;  // kPushString
  uint32_t floatBits = 0;   // kPushFloat
  uint64_t doubleBits = 0;  // kPushDouble, as an IEEE bit pattern
  int32_t integer = 0;      // kPushInteger
  uint16_t index = 0;       // register number, boolean byte or constant index
};

// Reads the item at the cursor. Returns false for an unknown type byte (only
// that byte is consumed; the slot is undefined and reading goes on) and when
// the item's data is cut short (the cursor fails).
bool readPushItem(PayloadCursor& cursor, PushItem& item);

float pushFloat(const PushItem& item);
double pushDouble(const PushItem& item);

// A_DEFINE_FUNCTION2 flag bits. The preloaded values take registers from 1
// in the order of the bits.
enum FunctionFlag : uint16_t {
  kPreloadThis = 0x0001,
  kSuppressThis = 0x0002,
  kPreloadArguments = 0x0004,
  kSuppressArguments = 0x0008,
  kPreloadSuper = 0x0010,
  kSuppressSuper = 0x0020,
  kPreloadRoot = 0x0040,
  kPreloadParent = 0x0080,
  kPreloadGlobal = 0x0100,
};

struct FunctionParam {
  uint8_t reg = 0;  // 0: a named local
  std::string_view name;
};

struct FunctionHeader {
  bool registerBased = false;  // A_DEFINE_FUNCTION2
  std::string_view name;       // empty for an anonymous function
  uint8_t registerCount = 0;
  uint16_t flags = 0;
  std::vector<FunctionParam> params;
  uint16_t bodySize = 0;  // the body follows the record
};

// Reads an A_DEFINE_FUNCTION or A_DEFINE_FUNCTION2 payload; false when the
// payload ends early (trailing bytes are left to the caller: see atEnd()).
bool readFunctionHeader(PayloadCursor& cursor, bool registerBased, FunctionHeader& header);

enum TryFlag : uint8_t {
  kTryHasCatch = 0x01,
  kTryHasFinally = 0x02,
  kTryCatchInRegister = 0x04,
};

struct TryHeader {
  uint8_t flags = 0;
  uint16_t trySize = 0;
  uint16_t catchSize = 0;
  uint16_t finallySize = 0;
  uint8_t catchRegister = 0;     // when kTryCatchInRegister
  std::string_view catchName;    // otherwise
};

bool readTryHeader(PayloadCursor& cursor, TryHeader& header);

// Code addresses of the blocks of an A_TRY whose record ends at `recordEnd`.
// The try block follows the record, the catch block (when its flag is set)
// follows the try block, and the finally block follows the catch block, or
// the try block when there is no catch. An absent block has start and end 0;
// a finally block of size 0 counts as absent.
struct TryRanges {
  size_t tryStart = 0, tryEnd = 0;
  size_t catchStart = 0, catchEnd = 0;
  size_t finallyStart = 0, finallyEnd = 0;

  bool hasCatch() const { return catchEnd != 0; }
  bool hasFinally() const { return finallyEnd != 0; }
};

TryRanges tryRanges(const TryHeader& header, size_t recordEnd);

// A_GET_URL_DYNAMIC flags: the low bits are the method of sending variables.
enum UrlFlag : uint8_t {
  kUrlMethodNone = 0,
  kUrlMethodGet = 1,
  kUrlMethodPost = 2,
  kUrlTargetIsClip = 0x40,
  kUrlLoadVariables = 0x80,
};

// A_GOTO_FRAME_DYNAMIC flags.
enum GotoFlag : uint8_t {
  kGotoPlay = 0x01,
  kGotoSceneBias = 0x02,
};

}  // namespace lumora
