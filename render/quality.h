#pragma once
// The player's quality modes and the anti-aliasing factor each one selects.
#include <cstdint>

namespace lumora {

// Low two bits: the mode (factor 1 << mode); bit 3 automatic; bit 4 best.
enum Quality : uint8_t {
  kQualityLow = 0,
  kQualityMedium = 1,
  kQualityHigh = 2,
  kQualityAutoLow = 8,
  kQualityAutoMedium = 9,
  kQualityAutoHigh = 10,
  kQualityBest = 18,
};

constexpr uint8_t kQualityAutoFlag = 8;
constexpr uint8_t kQualityBestFlag = 16;

constexpr int qualityShift(uint8_t quality) { return (quality & 3) > 2 ? 2 : quality & 3; }
constexpr int qualityFactor(uint8_t quality) { return 1 << qualityShift(quality); }

// "LOW", "MEDIUM", "HIGH", "AUTOLOW", "AUTOMEDIUM", "AUTOHIGH", "BEST"; false
// for any other name (matched without regard to case).
bool qualityByName(const char* name, uint8_t* quality);
const char* qualityName(uint8_t quality);

}  // namespace lumora
