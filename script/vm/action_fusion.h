#pragma once
// The peepholes of the interpreter, as pure functions of the byte code.
//
// An action that produces a boolean looks past its record: one A_NOT is
// consumed and inverts the result, two A_NOTs in a row are both consumed and
// cancel, and an A_IF after them is consumed too, so the branch is taken
// without the boolean ever being pushed. A_STORE_REGISTER followed by A_POP
// moves the value into the register and consumes the A_POP. Records that
// cross the end of the buffer are never consumed (the fetch loop ends there).
#include <cstddef>
#include <cstdint>

namespace lumora {

// The actions whose boolean result takes part in the fusion.
bool fusesBooleanResult(int code);

struct BooleanFollowers {
  bool invert = false;  // one A_NOT was consumed
  bool branch = false;  // an A_IF was consumed
  int16_t offset = 0;   // the A_IF's offset, measured from `next`
  size_t next = 0;      // end of the last consumed record (the record's own end when none)
};

// The records after the one ending at `recordEnd` that the result consumes.
BooleanFollowers peekBooleanFollowers(const uint8_t* data, size_t size, size_t recordEnd);

// True when the record ending at `recordEnd` is followed by an A_POP, which
// A_STORE_REGISTER then consumes; `next` receives the end of that A_POP.
bool peekStoreRegisterPop(const uint8_t* data, size_t size, size_t recordEnd, size_t& next);

}  // namespace lumora
