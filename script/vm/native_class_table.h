#pragma once
// Native classes. A native function object carries a class number and a
// method number; calling it runs its class's function with the method
// number, which switches on it. Each runtime keeps its own table: the
// runtime registers the engine's registration primitives itself
// (native_registration.h), the language library registers its classes
// (script/lib/library_classes.h), and an embedder registers its own (the
// player: bindings/player_classes.h). ASnative and ASconstructor give
// undefined for classes missing from the table.
#include <span>
#include <vector>

namespace lumora {

struct NativeCallRecord;

using NativeClassDispatcher = void (*)(NativeCallRecord&);

// One native class, declared beside its natives.
struct NativeClass {
  int number = 0;
  const char* name = "";  // the class or the functions it serves
  NativeClassDispatcher dispatch = nullptr;
};

// The native classes of one runtime, in ascending class order.
class NativeClassTable {
 public:
  // A class whose number is already in the table replaces the one there.
  void add(const NativeClass& nativeClass);
  void add(std::span<const NativeClass> classes);
  // Null when the number is not in the table.
  const NativeClass* find(int number) const;
  std::span<const NativeClass> classes() const { return classes_; }

 private:
  std::vector<NativeClass> classes_;
};

// The function of reserved classes whose natives are not built yet: every
// method returns undefined.
void nativesNotBuilt(NativeCallRecord& call);

}  // namespace lumora
