/*
 * Maps the quality names to their Quality values and back through one table, matching names
 * without regard to case.
 */
#include "render/quality.h"

#include <strings.h>

namespace lumora {
namespace {

struct QualityName {
  const char* name;
  uint8_t value;
};

constexpr QualityName kQualityNames[] = {
    {"LOW", kQualityLow},         {"MEDIUM", kQualityMedium},         {"HIGH", kQualityHigh},
    {"AUTOLOW", kQualityAutoLow}, {"AUTOMEDIUM", kQualityAutoMedium}, {"AUTOHIGH", kQualityAutoHigh},
    {"BEST", kQualityBest},
};

}  // namespace

// A null or unknown name returns false and leaves *quality unchanged.
bool qualityByName(const char* name, uint8_t* quality) {
  if (!name) return false;
  for (const auto& q : kQualityNames) {
    if (strcasecmp(q.name, name) == 0) {
      *quality = q.value;
      return true;
    }
  }
  return false;
}

const char* qualityName(uint8_t quality) {
  for (const auto& q : kQualityNames)
    if (q.value == quality) return q.name;
  // Values missing from the table, such as 3, get the name HIGH.
  return "HIGH";
}

}  // namespace lumora
