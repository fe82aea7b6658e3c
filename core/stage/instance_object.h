#pragma once
// The core's view of the script object that belongs to an instance (a movie
// clip, button or text field object). The script engine supplies the real
// objects; the core only keeps them, hands them to the action queues and
// asks whether a handler exists.
#include <cstdint>

namespace lumora {

struct Instance;

class InstanceObject {
 public:
  virtual ~InstanceObject() = default;

  // True when the object or its prototype chain defines the handler of the
  // clip event with this bit ("onLoad" for 0x1, ...).
  virtual bool hasHandler(uint32_t eventBit) const { return false; }

  // Settings of buttons and clips that scripts may change. -1 means unset:
  // the definition or the kind decides.
  virtual bool enabled() const { return true; }
  virtual int trackAsMenu() const { return -1; }
  virtual bool useHandCursor() const { return true; }
  virtual int tabEnabled() const { return -1; }
  virtual bool tabChildren() const { return true; }
  // The instance named by the clip's hitArea property, or null.
  virtual Instance* hitArea() const { return nullptr; }
};

}  // namespace lumora
