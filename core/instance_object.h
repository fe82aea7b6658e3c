#pragma once
// The core's view of the script object that belongs to an instance (a movie
// clip, button or text field object). The script engine supplies the real
// objects; the core only keeps them, hands them to the action queues and
// asks whether a handler exists.
#include <cstdint>

namespace lumora {

class InstanceObject {
 public:
  virtual ~InstanceObject() = default;

  // True when the object or its prototype chain defines the handler of the
  // clip event with this bit ("onLoad" for 0x1, ...).
  virtual bool hasHandler(uint32_t eventBit) const { return false; }
};

}  // namespace lumora
