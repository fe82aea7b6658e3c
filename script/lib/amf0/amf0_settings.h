#pragma once
// What the AMF0 writer and reader share: the type markers, the limits that
// keep outside bytes from exhausting the stack or memory, and the registry
// of classes that typed objects name.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

class ScriptObject;

enum Amf0Marker : uint8_t {
  kAmf0Number = 0,
  kAmf0Boolean = 1,
  kAmf0String = 2,
  kAmf0Object = 3,
  kAmf0MovieClip = 4,
  kAmf0Null = 5,
  kAmf0Undefined = 6,
  kAmf0Reference = 7,
  kAmf0EcmaArray = 8,
  kAmf0ObjectEnd = 9,
  kAmf0StrictArray = 10,
  kAmf0Date = 11,
  kAmf0LongString = 12,
  kAmf0Unsupported = 13,
  kAmf0RecordSet = 14,
  kAmf0XmlDocument = 15,
  kAmf0TypedObject = 16,
};

struct Amf0Settings {
  // Remote calls write dense arrays as strict arrays.
  bool strict = false;
  // Nesting of objects and arrays; deeper values are written as undefined
  // and end a read.
  int maxDepth = 64;
  // Members of one object or elements of one array that a read takes.
  uint32_t maxCount = 1u << 20;
  // Objects a read makes in all (each a reference target).
  uint32_t maxObjects = 1u << 20;
  // The longest string or XML text a read takes.
  uint32_t maxStringBytes = 1u << 26;
};

// The classes Object.registerClass recorded: a typed object is written
// under the name its constructor is registered with, and read back with
// that class's prototype.
class Amf0Classes {
 public:
  virtual ~Amf0Classes() = default;
  // The registered name of a constructor; false when it has none.
  virtual bool nameOf(ScriptObject* constructor, std::string& name) { return false; }
  // The prototype of the class registered under `name`, or null.
  virtual ScriptObject* prototypeFor(std::string_view name) { return nullptr; }
};

}  // namespace lumora
