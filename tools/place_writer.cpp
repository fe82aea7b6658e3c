/*
 * Encodes the bodies of the place and remove tags with BitWriter. writePlace2 derives a flags byte
 * from which optional fields of the record are set, then writes exactly those fields in flag-bit
 * order. Its clip actions come from writeClipActions, which checks every record first and then
 * writes them with event words sized by the movie version.
 */
#include "tools/place_writer.h"

namespace lumora::kit {

namespace {

// Version 6 and up write 32-bit event words; earlier versions keep only the low 16 bits.
void writeEventFlags(BitWriter& w, uint32_t events, int version) {
  if (version >= 6)
    w.u32(events);
  else
    w.u16(static_cast<uint16_t>(events));
}

bool writeClipActions(BitWriter& w, const std::vector<ClipEventRecord>& records, int version,
                      std::string& error) {
  // all is the OR of every record's events and is written once ahead of the records; every record
  // is checked before any byte is written, so a failure leaves w untouched.
  uint32_t all = 0;
  for (const ClipEventRecord& r : records) {
    if (version < 6 && r.events > 0xFFFF) {
      error = "events above 0x8000 need version 6";
      return false;
    }
    if (r.events == 0) {
      error = "a clip event record needs at least one event";
      return false;
    }
    all |= r.events;
  }
  // A zero 16-bit field comes before the combined event word.
  w.u16(0);
  writeEventFlags(w, all, version);
  for (const ClipEventRecord& r : records) {
    writeEventFlags(w, r.events, version);
    bool key = r.events & kEventKeyPress;
    // The length counts the key code byte when present: 10 action bytes with keyPress give 11.
    w.u32(static_cast<uint32_t>(r.actions.size() + (key ? 1 : 0)));
    if (key) w.u8(r.keyCode);
    w.bytes(r.actions);
  }
  // A zero event word ends the record list.
  writeEventFlags(w, 0, version);
  return true;
}

}  // namespace

std::vector<uint8_t> writePlace(uint16_t characterId, uint16_t depth, const EncodedMatrix& matrix,
                                const std::optional<ColorTransform>& colorTransform) {
  BitWriter w;
  w.u16(characterId);
  w.u16(depth);
  writeMatrix(w, matrix);
  if (colorTransform) writeColorTransform(w, *colorTransform, false);
  return w.take();
}

bool writePlace2(const PlaceRecord& p, int version, std::vector<uint8_t>& body, std::string& error) {
  // Bits follow field order: a record with only characterId and matrix gives 0x06.
  uint8_t flags = (p.move ? 0x01 : 0) | (p.characterId ? 0x02 : 0) | (p.matrix ? 0x04 : 0) |
                  (p.colorTransform ? 0x08 : 0) | (p.ratio ? 0x10 : 0) | (p.name ? 0x20 : 0) |
                  (p.clipDepth ? 0x40 : 0) | (p.clipActions ? 0x80 : 0);
  BitWriter w;
  w.u8(flags);
  w.u16(p.depth);
  if (p.characterId) w.u16(*p.characterId);
  if (p.matrix) writeMatrix(w, *p.matrix);
  if (p.colorTransform) writeColorTransform(w, *p.colorTransform, true);
  if (p.ratio) w.u16(*p.ratio);
  if (p.name) w.string(*p.name);
  if (p.clipDepth) w.u16(*p.clipDepth);
  if (p.clipActions && !writeClipActions(w, *p.clipActions, version, error)) return false;
  body = w.take();
  return true;
}

std::vector<uint8_t> writeRemove(uint16_t characterId, uint16_t depth) {
  BitWriter w;
  w.u16(characterId);
  w.u16(depth);
  return w.take();
}

std::vector<uint8_t> writeRemove2(uint16_t depth) {
  BitWriter w;
  w.u16(depth);
  return w.take();
}

}  // namespace lumora::kit
