#pragma once
// Bodies of the place and remove tags. The second place form carries a flags
// byte that says which optional fields follow; clip actions take the rest of
// the tag, with event-flag words of 16 bits up to version 5 and 32 bits from
// version 6.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/geometry_writer.h"

namespace lumora::kit {

// Event bits of clip actions.
constexpr uint32_t kEventKeyPress = 0x20000;

struct ClipEventRecord {
  uint32_t events = 0;
  uint8_t keyCode = 0;  // written only when `events` has kEventKeyPress
  std::vector<uint8_t> actions;
};

struct PlaceRecord {
  uint16_t depth = 0;
  bool move = false;
  std::optional<uint16_t> characterId;
  std::optional<EncodedMatrix> matrix;
  std::optional<ColorTransform> colorTransform;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<uint16_t> clipDepth;
  std::optional<std::vector<ClipEventRecord>> clipActions;
};

// T_PLACE: the color transform (without alpha) is written only when given.
std::vector<uint8_t> writePlace(uint16_t characterId, uint16_t depth, const EncodedMatrix& matrix,
                                const std::optional<ColorTransform>& colorTransform);

// T_PLACE2. Fails when an event bit does not fit the version's flag width.
bool writePlace2(const PlaceRecord& place, int version, std::vector<uint8_t>& body,
                 std::string& error);

std::vector<uint8_t> writeRemove(uint16_t characterId, uint16_t depth);
std::vector<uint8_t> writeRemove2(uint16_t depth);

}  // namespace lumora::kit
