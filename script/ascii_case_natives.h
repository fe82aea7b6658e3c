#pragma once
// Native class 102, reachable only through ASnative: 0 and 1 give
// string(this) with its ASCII letters upper-cased or lower-cased. Every
// other byte stays, and so does a whole double-byte character of a
// code-page string, whose second byte may look like a letter.
namespace lumora {

struct NativeCallRecord;

constexpr int kAsciiCaseClass = 102;

void asciiCaseNatives(NativeCallRecord& call);

}  // namespace lumora
