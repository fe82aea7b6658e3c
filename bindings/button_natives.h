#pragma once
// Button (native class 105): 0 the constructor of a button instance's
// object, 1 and 2 the tabIndex getter and setter it installs on
// Button.prototype, 3 getDepth.
namespace lumora {

struct NativeCallRecord;

constexpr int kButtonNativeClass = 105;

void buttonNatives(NativeCallRecord& call);

}  // namespace lumora
