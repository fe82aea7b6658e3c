#pragma once
// The file of a local shared object: a header in the movie-tag layout, the
// signature "TCSO", the object's name and data version, then one entry per
// stored member of `data` (name, AMF0 value, a trailing byte), all
// big-endian. One AMF0 writer spans the entries, so an object reached from
// two members is written once.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "script/lib/amf0/amf0_settings.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;

struct SharedObjectFile {
  std::vector<uint8_t> bytes;
  size_t entries = 0;  // members stored
};

SharedObjectFile encodeSharedObjectFile(ScriptRuntime& rt, std::string_view name, ScriptObject* data,
                                        uint32_t dataVersion, const Amf0Settings& settings,
                                        Amf0Classes* classes = nullptr);

// Stores the entries of a file in `data`. A file that is not one leaves
// `data` alone and gives false; one that breaks off keeps the entries read
// before the break.
bool readSharedObjectFile(ScriptRuntime& rt, std::span<const uint8_t> bytes, ScriptObject* data,
                          const Amf0Settings& settings, Amf0Classes* classes = nullptr);

}  // namespace lumora
