/*
 * Builds the bodies of both button tag forms, and of the tags that attach sounds and color
 * transforms to a button, as bytes from a BitWriter. Both button forms share writeRecords. The
 * second form writes its records into a separate writer first, so their length is known before the
 * offset field that precedes them. writeButtonSound uses writeSoundInfo for each slot that names a
 * sound.
 */
#include "tools/button_writer.h"

namespace lumora::kit {

namespace {
void writeRecords(BitWriter& w, const std::vector<ButtonRecord>& records, bool secondForm) {
  for (const ButtonRecord& r : records) {
    w.u8(r.states);
    w.u16(r.characterId);
    w.u16(r.layer);
    writeMatrix(w, r.matrix);
    // Only the second form stores a color transform in each record, and it is written with alpha.
    if (secondForm) writeColorTransform(w, r.colorTransform, true);
  }
  // The list ends with a zero byte, so no record's state byte may be 0.
  w.u8(0);
}
}  // namespace

std::vector<uint8_t> writeButton(const ButtonDefinition& button) {
  BitWriter w;
  w.u16(button.id);
  writeRecords(w, button.records, false);
  w.bytes(button.actions);
  return w.take();
}

bool writeButton2(const ButtonDefinition& button, std::vector<uint8_t>& body, std::string& error) {
  BitWriter records;
  writeRecords(records, button.records, true);
  std::vector<uint8_t> recordBytes = records.take();
  // The record bytes already include the closing zero byte, so 30 bytes of records give an offset
  // of 32. The check applies only when conditions exist, because otherwise the offset is written
  // as 0.
  if (!button.conditions.empty() && 2 + recordBytes.size() > 0xFFFF) {
    error = "button records too long for the 16-bit action offset";
    return false;
  }

  BitWriter w;
  w.u16(button.id);
  w.u8(button.flags);
  // Counted from the offset field itself to the first condition record.
  w.u16(button.conditions.empty() ? 0 : static_cast<uint16_t>(2 + recordBytes.size()));
  w.bytes(recordBytes);
  for (size_t i = 0; i < button.conditions.size(); ++i) {
    const ButtonCondition& c = button.conditions[i];
    bool last = i + 1 == button.conditions.size();
    if (!last && 4 + c.actions.size() > 0xFFFF) {
      error = "condition actions too long for the 16-bit record offset";
      return false;
    }
    // An offset spans the record's own two u16 fields plus its actions, so 10 action bytes give
    // 14. The last record stores 0, which is why only the other records need the range check.
    w.u16(last ? 0 : static_cast<uint16_t>(4 + c.actions.size()));
    w.u16(c.conditions);
    w.bytes(c.actions);
  }
  body = w.take();
  return true;
}

void writeSoundInfo(BitWriter& w, const SoundInfo& info) {
  uint8_t flags = (info.stop ? 0x20 : 0) | (info.noMultiple ? 0x10 : 0) |
                  (info.envelope ? 0x08 : 0) | (info.loops ? 0x04 : 0) |
                  (info.outPoint ? 0x02 : 0) | (info.inPoint ? 0x01 : 0);
  w.u8(flags);
  if (info.inPoint) w.u32(*info.inPoint);
  if (info.outPoint) w.u32(*info.outPoint);
  if (info.loops) w.u16(*info.loops);
  if (info.envelope) {
    w.u8(static_cast<uint8_t>(info.envelope->size()));
    for (const SoundEnvelopePoint& p : *info.envelope) {
      w.u32(p.mark);
      w.u16(p.left);
      w.u16(p.right);
    }
  }
}

std::vector<uint8_t> writeButtonSound(uint16_t buttonId, const std::array<ButtonSoundSlot, 4>& slots) {
  BitWriter w;
  w.u16(buttonId);
  for (const ButtonSoundSlot& slot : slots) {
    w.u16(slot.soundId);
    // A zero id writes only the id and no start record.
    if (slot.soundId) writeSoundInfo(w, slot.info);
  }
  return w.take();
}

std::vector<uint8_t> writeButtonCxform(uint16_t buttonId, const std::vector<ColorTransform>& records) {
  BitWriter w;
  w.u16(buttonId);
  for (const ColorTransform& cx : records) writeColorTransform(w, cx, false);
  return w.take();
}

}  // namespace lumora::kit
