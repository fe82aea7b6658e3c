#pragma once
// The table of native classes. A native function object carries a class
// number and a method number; calling it looks the class up here and hands
// the method number to that class's dispatcher, which switches on it.
// ASnative and ASconstructor give undefined for classes missing from the
// table, so only the numbers listed in native_class_table.cpp exist.
#include <cstdint>

namespace lumora {

struct NativeCallRecord;

using NativeClassDispatcher = void (*)(NativeCallRecord&);

// Null when the class number is not in the table.
NativeClassDispatcher findNativeClass(int classNumber);

// Layers above the script engine (text) build some classes of the table;
// they hand their dispatcher over at start-up, before any bootstrap movie
// runs, since native functions keep the dispatcher they were made with.
// Numbers not in the table are ignored.
void setNativeClass(int classNumber, NativeClassDispatcher dispatcher);

// The dispatcher of classes whose natives are not built yet: every method
// returns undefined.
void nativesNotBuilt(NativeCallRecord& call);

}  // namespace lumora
