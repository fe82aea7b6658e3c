#pragma once
// Script values to AMF0 bytes (big-endian). Objects, typed objects and
// arrays enter the reference table at their first appearance, so a value
// reached twice, or a cycle, is written once and referred to after.
#include <cstdint>
#include <vector>

#include "script/lib/amf0/amf0_settings.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;
class Atom;

class Amf0Writer {
 public:
  Amf0Writer(ScriptRuntime& rt, const Amf0Settings& settings, Amf0Classes* classes = nullptr);

  void writeValue(const ScriptValue& value);
  // The parts of a shared-object file around the values.
  void writeU8(uint8_t v) { bytes_.push_back(v); }
  void writeU16(uint16_t v);
  void writeU32(uint32_t v);
  void writeShortText(std::string_view text);  // 2-byte length; cut at 65535

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  void writeDouble(double v);
  void writeObject(ScriptObject* object, int depth);
  void writeMembers(ScriptObject* object, int depth);
  void writeNested(const ScriptValue& value, int depth);
  bool writeReference(ScriptObject* object);

  ScriptRuntime& rt_;
  Amf0Settings settings_;
  Amf0Classes* classes_;
  std::vector<uint8_t> bytes_;
  std::vector<ScriptObject*> written_;
};

// Whether a member is stored: enumerable (or undefined), not a function.
bool amf0Stored(const ScriptValue& value, uint16_t attributes);

}  // namespace lumora
