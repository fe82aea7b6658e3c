/*
 * Maps event method names to bit numbers in an object's event mask and back, using each name's
 * position in one table.
 */
#include "script/vm/event_methods.h"

#include "script/vm/atom.h"

namespace lumora {
namespace {

// A name's index is its bit. The null slot at index 17 leaves that bit without a name.
constexpr const char* kEventMethods[] = {
    "onLoad",      "onEnterFrame",     "onUnload",      "onMouseMove", "onMouseDown",    "onMouseUp",
    "onKeyDown",   "onKeyUp",          "onData",        "onInitialize", "onPress",       "onRelease",
    "onReleaseOutside", "onRollOver",  "onRollOut",     "onDragOver",  "onDragOut",      nullptr,
    "onConstruct", "onChanged",        "onScroller",    "onLoadStart", "onLoadComplete", "onLoadError",
};
constexpr int kEventCount = sizeof kEventMethods / sizeof kEventMethods[0];

}  // namespace

const char* eventMethodName(int bit) { return bit >= 0 && bit < kEventCount ? kEventMethods[bit] : nullptr; }

int eventMethodBit(Atom* name, int version) {
  std::string_view text = name->name();
  // A name needs at least three characters: "on" plus at least one more.
  if (text.size() < 3) return -1;
  // From version 7 only a lowercase "on" passes. Earlier versions accept either case for each of
  // the first two letters.
  bool on = version >= 7 ? text.starts_with("on")
                         : (text[0] == 'o' || text[0] == 'O') && (text[1] == 'n' || text[1] == 'N');
  if (!on) return -1;
  // Each atom is interned the first time it is needed and kept for later calls.
  static AtomRef atoms[kEventCount];
  for (int bit = 0; bit < kEventCount; ++bit) {
    if (!kEventMethods[bit]) continue;
    if (!atoms[bit]) atoms[bit] = Atom::intern(kEventMethods[bit]);
    if (sameName(name, atoms[bit].get(), version)) return bit;
  }
  return -1;
}

}  // namespace lumora
