#pragma once
// System.security (native class 12): 0 allowDomain(domain, ...),
// 1 allowInsecureDomain(domain, ...). Each argument is read as a string.
namespace lumora {

struct NativeCallRecord;

constexpr int kSecurityNativeClass = 12;

void securityNatives(NativeCallRecord& call);

}  // namespace lumora
