/*
 * Expands the opcode X-macro into a constant array and indexes it by code in a 256-slot pointer
 * table built at compile time; lookups by code go through that index, and name lookup scans the
 * array.
 */
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {

namespace {
constexpr OpcodeInfo kOpcodes[] = {
#define LUMORA_OPCODE_INFO(code, name, payload, pops, pushes) \
  {code, #name, ActionPayload::payload, pops, pushes},
    LUMORA_OPCODE_TABLE(LUMORA_OPCODE_INFO)
#undef LUMORA_OPCODE_INFO
};

// Index by code, so the lookups the interpreter and the disassembler make per
// record cost one load.
struct CodeIndex {
  const OpcodeInfo* byCode[256] = {};
  constexpr CodeIndex() {
    // Unlisted codes keep a null slot; a code listed twice maps to its last entry.
    for (const OpcodeInfo& info : kOpcodes) byCode[info.code] = &info;
  }
};
constexpr CodeIndex kIndex;
}  // namespace

const OpcodeInfo* opcodeInfo(int code) {
  if (code < 0 || code > 255) return nullptr;
  return kIndex.byCode[code];
}

const char* opcodeName(int code) {
  const OpcodeInfo* info = opcodeInfo(code);
  return info ? info->name : nullptr;
}

int opcodeByName(std::string_view name) {
  for (const OpcodeInfo& info : kOpcodes)
    if (name == info.name) return info.code;
  return -1;
}

ActionPayload opcodePayload(int code) {
  if (const OpcodeInfo* info = opcodeInfo(code)) return info->payload;
  // Unlisted long codes (0x80 and up) carry a length and read as Opaque; short ones read as None.
  return code >= kLongActionCode ? ActionPayload::Opaque : ActionPayload::None;
}

const OpcodeInfo* opcodeTableBegin() { return kOpcodes; }
const OpcodeInfo* opcodeTableEnd() { return kOpcodes + sizeof(kOpcodes) / sizeof(kOpcodes[0]); }

}  // namespace lumora
