#pragma once
// The event method names whose presence an object tracks in its event mask
// (bit n: event n of the clip-event table and the text-field and loader
// notifications after it).
#include <cstdint>

namespace lumora {

class Atom;

// The bit number of an event method name, or -1 (names compared by the
// rules of the given version).
int eventMethodBit(Atom* name, int version);

// The method name of event bit n, or null (bit 17, key press, has none).
const char* eventMethodName(int bit);

}  // namespace lumora
