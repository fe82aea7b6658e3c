#pragma once
// System.security (native class 12): 0 allowDomain(domain, ...),
// 1 allowInsecureDomain(domain, ...). Each argument is read as a string.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kSecurityNativeClass = 12;

void securityNatives(NativeCallRecord& call);
inline constexpr NativeClass kSecurityNatives{kSecurityNativeClass, "System.security", securityNatives};

}  // namespace lumora
