#pragma once
// One property of a script object: its value, name, attribute bits and, for
// addProperty properties, the getter/setter pair. Records are linked in
// insertion order (enumeration order) and reference-counted so that a record
// deleted while its own getter, setter or watcher runs stays valid until the
// call returns.
#include <cstdint>
#include <memory>
#include <string>

#include "script/vm/atom.h"
#include "script/vm/script_value.h"

namespace lumora {

enum PropertyAttribute : uint16_t {
  kDontEnum = 0x0001,
  kDontDelete = 0x0002,
  kReadOnly = 0x0004,
  kWatcherRunning = 0x0010,  // guard before version 7
  kVersion6Only = 0x0080,
  kHiddenFromVersion6 = 0x0100,
  kVersion7Only = 0x0400,
  kChangedVariable = 0x0800,
  kGetterRunning = 0x1000,  // guard before version 7
  kSetterRunning = 0x2000,  // guard before version 7
};

struct Accessors {
  ScriptValue getter;
  ScriptValue setter;
};

struct PropertyRecord {
  ScriptValue value;
  std::string boundPath;  // dot path of edit-text fields bound to a clip variable
  PropertyRecord* prev = nullptr;
  PropertyRecord* next = nullptr;
  PropertyRecord* nextSameFold = nullptr;  // records whose names fold alike
  AtomRef name;
  std::unique_ptr<Accessors> accessors;
  uint16_t attributes = 0;
  uint8_t nesting = 0;  // version-7 recursion count of getter, setter, watcher
  bool linked = true;
  uint32_t refs = 0;

  void retain() { ++refs; }
  void release() {
    if (--refs == 0) delete this;
  }

  // Whether code of this version sees the record at all.
  bool visibleTo(int version) const {
    if ((attributes & kVersion6Only) && version < 6) return false;
    if ((attributes & kVersion7Only) && version < 7) return false;
    if ((attributes & kHiddenFromVersion6) && version >= 6) return false;
    return true;
  }
};

}  // namespace lumora
