#pragma once
// Bodies of the button tags and of the tags that attach sounds and color
// transforms to a first-form button. The second form's offsets (to the first
// condition record, and from each record to the next) are computed here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/geometry_writer.h"

namespace lumora::kit {

// Record state bits.
constexpr uint8_t kButtonUp = 0x01;
constexpr uint8_t kButtonOver = 0x02;
constexpr uint8_t kButtonDown = 0x04;
constexpr uint8_t kButtonHitTest = 0x08;

struct ButtonRecord {
  uint8_t states = 0;  // never 0: a 0 byte ends the record list
  uint16_t characterId = 0;
  uint16_t layer = 0;
  EncodedMatrix matrix;
  ColorTransform colorTransform;  // second form only, with alpha
};

struct ButtonCondition {
  uint16_t conditions = 0;  // bits 0-8 transitions, bits 9-15 key code
  std::vector<uint8_t> actions;
};

struct ButtonDefinition {
  uint16_t id = 0;
  std::vector<ButtonRecord> records;
  std::vector<uint8_t> actions;  // first form: run on release
  // Second form only:
  uint8_t flags = 0;  // non-zero: track as menu
  std::vector<ButtonCondition> conditions;
};

struct SoundEnvelopePoint {
  uint32_t mark = 0;
  uint16_t left = 0, right = 0;
};

// The start record of a sound; the flags byte follows from the fields.
struct SoundInfo {
  bool stop = false;
  bool noMultiple = false;
  std::optional<uint32_t> inPoint, outPoint;
  std::optional<uint16_t> loops;
  std::optional<std::vector<SoundEnvelopePoint>> envelope;
};

struct ButtonSoundSlot {
  uint16_t soundId = 0;  // 0: no sound and no start record
  SoundInfo info;
};

std::vector<uint8_t> writeButton(const ButtonDefinition& button);
// Fails when an offset does not fit its 16-bit field.
bool writeButton2(const ButtonDefinition& button, std::vector<uint8_t>& body, std::string& error);
void writeSoundInfo(BitWriter& w, const SoundInfo& info);
std::vector<uint8_t> writeButtonSound(uint16_t buttonId, const std::array<ButtonSoundSlot, 4>& slots);
std::vector<uint8_t> writeButtonCxform(uint16_t buttonId, const std::vector<ColorTransform>& records);

}  // namespace lumora::kit
