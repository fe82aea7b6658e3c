#pragma once
// The one table of action opcodes. The enum, the interpreter's dispatch, the
// disassembler of qmvdump and the assembler of qmvasm are all generated from it.
//
// X(code, name, payload, pops, pushes)
//   payload: the layout of the record's payload (ActionPayload below). Codes
//            below 0x80 are a single byte and always have payload None; codes
//            from 0x80 carry a 16-bit length even when the payload is Empty.
//   pops, pushes: values taken from and left on the stack, as counts;
//            kStackVaries (-1) where the count depends on the values or the
//            payload (argument counts, push lists, optional results).
// Codes absent from the table are stepped over by their length.
#include <cstdint>
#include <string_view>

#define LUMORA_OPCODE_TABLE(X)                                  \
  X(0x00, A_END, None, 0, 0)                                    \
  X(0x04, A_NEXT_FRAME, None, 0, 0)                             \
  X(0x05, A_PREV_FRAME, None, 0, 0)                             \
  X(0x06, A_PLAY, None, 0, 0)                                   \
  X(0x07, A_STOP, None, 0, 0)                                   \
  X(0x08, A_TOGGLE_QUALITY, None, 0, 0)                         \
  X(0x09, A_STOP_SOUNDS, None, 0, 0)                            \
  X(0x0A, A_ADD, None, 2, 1)                                    \
  X(0x0B, A_SUBTRACT, None, 2, 1)                               \
  X(0x0C, A_MULTIPLY, None, 2, 1)                               \
  X(0x0D, A_DIVIDE, None, 2, 1)                                 \
  X(0x0E, A_EQUALS, None, 2, 1)                                 \
  X(0x0F, A_LESS, None, 2, 1)                                   \
  X(0x10, A_AND, None, 2, 1)                                    \
  X(0x11, A_OR, None, 2, 1)                                     \
  X(0x12, A_NOT, None, 1, 1)                                    \
  X(0x13, A_STRING_EQUALS, None, 2, 1)                          \
  X(0x14, A_STRING_LENGTH, None, 1, 1)                          \
  X(0x15, A_STRING_EXTRACT, None, 3, 1)                         \
  X(0x17, A_POP, None, 1, 0)                                    \
  X(0x18, A_TO_INTEGER, None, 1, 1)                             \
  X(0x1C, A_GET_VARIABLE, None, 1, 1)                           \
  X(0x1D, A_SET_VARIABLE, None, 2, 0)                           \
  X(0x20, A_SET_TARGET_DYNAMIC, None, 1, 0)                     \
  X(0x21, A_STRING_ADD, None, 2, 1)                             \
  X(0x22, A_GET_PROPERTY, None, 2, 1)                           \
  X(0x23, A_SET_PROPERTY, None, 3, 0)                           \
  X(0x24, A_CLONE_SPRITE, None, 3, 0)                           \
  X(0x25, A_REMOVE_SPRITE, None, 1, 0)                          \
  X(0x26, A_TRACE, None, 1, 0)                                  \
  X(0x27, A_START_DRAG, None, kStackVaries, 0)                  \
  X(0x28, A_END_DRAG, None, 0, 0)                               \
  X(0x29, A_STRING_LESS, None, 2, 1)                            \
  X(0x2A, A_THROW, None, 1, 0)                                  \
  X(0x2B, A_CAST, None, 2, 1)                                   \
  X(0x2C, A_IMPLEMENTS, None, kStackVaries, 0)                  \
  X(0x30, A_RANDOM, None, 1, 1)                                 \
  X(0x31, A_MB_STRING_LENGTH, None, 1, 1)                       \
  X(0x32, A_CHAR_TO_CODE, None, 1, 1)                           \
  X(0x33, A_CODE_TO_CHAR, None, 1, 1)                           \
  X(0x34, A_GET_TIME, None, 0, 1)                               \
  X(0x35, A_MB_STRING_EXTRACT, None, 3, 1)                      \
  X(0x36, A_MB_CHAR_TO_CODE, None, 1, 1)                        \
  X(0x37, A_MB_CODE_TO_CHAR, None, 1, 1)                        \
  X(0x3A, A_DELETE_MEMBER, None, 2, 1)                          \
  X(0x3B, A_DELETE_VARIABLE, None, 1, 1)                        \
  X(0x3C, A_DEFINE_LOCAL, None, 2, 0)                           \
  X(0x3D, A_CALL_FUNCTION, None, kStackVaries, 1)               \
  X(0x3E, A_RETURN, None, 0, 0)                                 \
  X(0x3F, A_MODULO, None, 2, 1)                                 \
  X(0x40, A_NEW_OBJECT, None, kStackVaries, 1)                  \
  X(0x41, A_DECLARE_LOCAL, None, 1, 0)                          \
  X(0x42, A_INIT_ARRAY, None, kStackVaries, 1)                  \
  X(0x43, A_INIT_OBJECT, None, kStackVaries, 1)                 \
  X(0x44, A_TYPE_OF, None, 1, 1)                                \
  X(0x45, A_TARGET_PATH, None, 1, 1)                            \
  X(0x46, A_ENUMERATE, None, 1, kStackVaries)                   \
  X(0x47, A_ADD_TYPED, None, 2, 1)                              \
  X(0x48, A_LESS_TYPED, None, 2, 1)                             \
  X(0x49, A_EQUALS_TYPED, None, 2, 1)                           \
  X(0x4A, A_TO_NUMBER, None, 1, 1)                              \
  X(0x4B, A_TO_STRING, None, 1, 1)                              \
  X(0x4C, A_DUPLICATE, None, 1, 2)                              \
  X(0x4D, A_SWAP, None, 2, 2)                                   \
  X(0x4E, A_GET_MEMBER, None, 2, 1)                             \
  X(0x4F, A_SET_MEMBER, None, 3, 0)                             \
  X(0x50, A_INCREMENT, None, 1, 1)                              \
  X(0x51, A_DECREMENT, None, 1, 1)                              \
  X(0x52, A_CALL_METHOD, None, kStackVaries, 1)                 \
  X(0x53, A_NEW_METHOD, None, kStackVaries, 1)                  \
  X(0x54, A_INSTANCE_OF, None, 2, 1)                            \
  X(0x55, A_ENUMERATE_VALUE, None, 1, kStackVaries)             \
  X(0x60, A_BIT_AND, None, 2, 1)                                \
  X(0x61, A_BIT_OR, None, 2, 1)                                 \
  X(0x62, A_BIT_XOR, None, 2, 1)                                \
  X(0x63, A_SHIFT_LEFT, None, 2, 1)                             \
  X(0x64, A_SHIFT_RIGHT, None, 2, 1)                            \
  X(0x65, A_SHIFT_RIGHT_UNSIGNED, None, 2, 1)                   \
  X(0x66, A_STRICT_EQUALS, None, 2, 1)                          \
  X(0x67, A_GREATER, None, 2, 1)                                \
  X(0x68, A_STRING_GREATER, None, 2, 1)                         \
  X(0x69, A_EXTENDS, None, 2, 0)                                \
  X(0x81, A_GOTO_FRAME, Frame, 0, 0)                            \
  X(0x83, A_GET_URL, UrlAndTarget, 0, 0)                        \
  X(0x87, A_STORE_REGISTER, Register, 0, 0)                     \
  X(0x88, A_CONSTANT_POOL, ConstantPool, 0, 0)                  \
  X(0x89, A_STRICT_MODE, Byte, 0, 0)                            \
  X(0x8A, A_WAIT_FOR_FRAME, FrameAndSkip, 0, 0)                 \
  X(0x8B, A_SET_TARGET, String, 0, 0)                           \
  X(0x8C, A_GOTO_LABEL, String, 0, 0)                           \
  X(0x8D, A_WAIT_FOR_FRAME_DYNAMIC, Skip, 1, 0)                 \
  X(0x8E, A_DEFINE_FUNCTION2, Function2, 0, kStackVaries)       \
  X(0x8F, A_TRY, Try, 0, 0)                                     \
  X(0x94, A_WITH, With, 1, 0)                                   \
  X(0x96, A_PUSH, Push, 0, kStackVaries)                        \
  X(0x99, A_JUMP, Branch, 0, 0)                                 \
  X(0x9A, A_GET_URL_DYNAMIC, UrlFlags, 2, 0)                    \
  X(0x9B, A_DEFINE_FUNCTION, Function, 0, kStackVaries)         \
  X(0x9D, A_IF, Branch, 1, 0)                                   \
  X(0x9E, A_CALL_FRAME, Empty, 1, 0)                            \
  X(0x9F, A_GOTO_FRAME_DYNAMIC, GotoFlags, 1, 0)

namespace lumora {

// A stack count that depends on the values popped or on the payload.
constexpr int kStackVaries = -1;

// Payload layouts. Multi-byte fields are little-endian; strings end in NUL.
enum class ActionPayload : uint8_t {
  None,          // short record: the opcode byte alone
  Empty,         // long record whose payload carries nothing
  Frame,         // frame u16
  UrlAndTarget,  // url string, target string
  Register,      // register u8
  ConstantPool,  // count u16, then count strings
  Byte,          // one byte, ignored
  FrameAndSkip,  // frame u16, skip count u8
  String,        // one string
  Skip,          // skip count u8
  Function,      // name, parameter count u16, parameter names, body size u16
  Function2,     // name, parameter count u16, register count u8, flags u16,
                 // (register u8, name) per parameter, body size u16
  Try,           // flags u8, try, catch and finally sizes u16, catch register u8 or name
  With,          // body size u16
  Push,          // typed items back to back
  Branch,        // offset s16 from the end of the record
  UrlFlags,      // flags u8
  GotoFlags,     // flags u8, then scene bias u16 when flags bit 1 is set
  Opaque,        // payload of a long code the table does not list
};

enum Opcode : uint8_t {
#define LUMORA_OPCODE_ENUM(code, name, payload, pops, pushes) name = code,
  LUMORA_OPCODE_TABLE(LUMORA_OPCODE_ENUM)
#undef LUMORA_OPCODE_ENUM
};

// Opcodes from this value on are followed by a 16-bit payload length.
constexpr int kLongActionCode = 0x80;

struct OpcodeInfo {
  uint8_t code;
  const char* name;  // "A_PUSH"
  ActionPayload payload;
  int pops;    // or kStackVaries
  int pushes;  // or kStackVaries
};

// The table entry of a code, or null for a code the table does not list.
const OpcodeInfo* opcodeInfo(int code);

// Name of a listed code ("A_PUSH"), or null.
const char* opcodeName(int code);

// Code for a name such as "A_PUSH", or -1.
int opcodeByName(std::string_view name);

// Payload layout of a code; unlisted codes read as None below 0x80 and
// Opaque from 0x80.
ActionPayload opcodePayload(int code);

// Every entry of the table, in code order.
const OpcodeInfo* opcodeTableBegin();
const OpcodeInfo* opcodeTableEnd();

}  // namespace lumora
