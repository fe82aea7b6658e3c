#pragma once
// AMF0 bytes to script values. The bytes come from outside (a file on the
// user's disk, a server), so every length is checked against what is left,
// declared counts are never allocated ahead, nesting and the number of
// objects are limited, and a reference reaches only objects already read.
// A value that breaks off gives what was read up to there.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/lib/amf0/amf0_settings.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;

class Amf0Reader {
 public:
  Amf0Reader(ScriptRuntime& rt, std::span<const uint8_t> bytes, const Amf0Settings& settings,
             Amf0Classes* classes = nullptr);

  // One value; false when the bytes end or break the format (`out` then
  // holds what was read of it). After a failure every read fails.
  bool readValue(ScriptValue& out);
  bool readU8(uint8_t& v);
  bool readU16(uint16_t& v);
  bool readU32(uint32_t& v);
  bool readShortText(std::string& text);
  bool atEnd() const { return pos_ >= bytes_.size(); }
  size_t position() const { return pos_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  bool readDouble(double& v);
  bool readBytes(size_t n, std::string& text);
  bool readNested(ScriptValue& out, int depth);
  bool readMembers(ScriptObject* object, int depth);
  bool readArrayHead(uint32_t& count, ScriptValue& out);
  bool newObject(ScriptValue& out, Atom* constructorName);
  ScriptValue text(std::string_view bytes) const;

  ScriptRuntime& rt_;
  std::span<const uint8_t> bytes_;
  Amf0Settings settings_;
  Amf0Classes* classes_;
  size_t pos_ = 0;
  bool failed_ = false;
  uint32_t objectsMade_ = 0;
  std::vector<ScriptValue> references_;
};

}  // namespace lumora
