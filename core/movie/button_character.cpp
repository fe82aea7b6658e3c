/*
 * Reads a button character's body in place from its movie buffer, using cursors bounded by the end
 * of the defining tag. readButtonRecords and readButtonActions both start at recordsStart and
 * share readRecords, so for T_BUTTON the release actions are simply whatever follows the records'
 * 0 byte, while T_BUTTON2 actions are reached through a chain of 16-bit offsets. The
 * T_BUTTON_SOUND and T_BUTTON_CXFORM bodies are read at the positions stored on the character, and
 * every reader returns an empty or default result for a character that fails readable.
 */
#include "core/movie/button_character.h"

#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "format/tag_codes.h"

namespace lumora {

namespace {

// A cursor over the button's own tag: from its data to its tag end.
StreamCursor buttonCursor(const Character& button, int32_t from) {
  const Movie& movie = *button.movie;
  StreamCursor c(movie.buffer, movie.bytesPresent, from);
  // A dataEnd of 0 means no tag end was recorded, so the cursor may read up to every byte loaded
  // so far.
  c.limit = button.dataEnd > 0 ? button.dataEnd : movie.bytesPresent;
  c.version = movie.version;
  return c;
}

bool readable(const Character& button) {
  return button.kind == CharacterKind::Button && button.movie && button.movie->buffer;
}

// T_BUTTON2 starts its records after the 16-bit action offset.
int32_t recordsStart(const Character& button) {
  // defineButton reads the track-as-menu byte before it stores data, so for T_BUTTON2 data points
  // at the action offset that this +2 skips.
  return button.tagCode == T_BUTTON2 ? button.data + 2 : button.data;
}

// Reads records up to the 0 byte; the cursor stops after it.
std::vector<ButtonRecord> readRecords(const Character& button, StreamCursor& c) {
  const bool secondForm = button.tagCode == T_BUTTON2;
  std::vector<ButtonRecord> records;
  for (;;) {
    uint8_t flags = c.readU8();
    // A 0 flags byte ends the list, and a read error ends it too, dropping the partly read record.
    if (c.error || flags == 0) break;
    ButtonRecord r;
    r.flags = flags;
    r.characterId = c.readU16();
    r.layer = c.readU16();
    r.matrix = c.readMatrix();
    if (secondForm) {
      r.colorTransform = c.readColorTransform(true);
      r.hasColorTransform = true;
    }
    if (c.error) break;
    records.push_back(r);
  }
  return records;
}

void applyCxformTag(const Character& button, std::vector<ButtonRecord>& records) {
  if (!button.buttonCxformData) return;
  const Movie& movie = *button.movie;
  StreamCursor c(movie.buffer, movie.bytesPresent, button.buttonCxformData);
  // The body holds one transform per record, in record order; a read error stops the loop, so the
  // records after that point keep no transform.
  for (ButtonRecord& r : records) {
    ColorTransform cx = c.readColorTransform(false);
    if (c.error) break;
    r.colorTransform = cx;
    r.hasColorTransform = true;
  }
}

}  // namespace

std::vector<ButtonRecord> readButtonRecords(const Character& button) {
  if (!readable(button)) return {};
  StreamCursor c = buttonCursor(button, recordsStart(button));
  std::vector<ButtonRecord> records = readRecords(button, c);
  if (button.tagCode == T_BUTTON) applyCxformTag(button, records);
  return records;
}

std::vector<ButtonActions> readButtonActions(const Character& button) {
  std::vector<ButtonActions> out;
  if (!readable(button)) return out;
  StreamCursor c = buttonCursor(button, recordsStart(button));
  if (button.tagCode == T_BUTTON) {
    readRecords(button, c);
    // Nothing after the terminating byte means the button has no release actions, and the result
    // stays empty.
    if (c.error || c.position >= c.end()) return out;
    ButtonActions release;
    release.actions = c.data + c.position;
    release.length = uint32_t(c.end() - c.position);
    // 1u << 3 is 8, and conditionKey(8) is 8 >> 9 = 0, so this entry carries no key code.
    release.conditions = 1u << 3;
    out.push_back(release);
    return out;
  }
  StreamCursor offsetReader = buttonCursor(button, button.data);
  const uint16_t firstOffset = offsetReader.readU16();
  // firstOffset counts from button.data: an offset of 30 puts the first condition record at data +
  // 30, and an offset of 0 means there are no records.
  if (firstOffset == 0) return out;
  int32_t record = button.data + firstOffset;
  // Each record is at least its 4-byte header, so the chain is finite.
  while (record + 4 <= c.end()) {
    StreamCursor r = buttonCursor(button, record);
    const uint16_t next = r.readU16();
    ButtonActions a;
    a.conditions = r.readU16();
    // A next of 0 marks the last record, whose actions run to the tag end.
    const int32_t end = next ? record + next : c.end();
    // A next below 4 gives an end before the actions start, which stops the walk, so record always
    // advances by at least 4.
    if (r.error || end > c.end() || end < r.position) break;
    a.actions = c.data + r.position;
    a.length = uint32_t(end - r.position);
    out.push_back(a);
    if (next == 0) break;
    record += next;
  }
  return out;
}

ButtonSoundSlot readButtonSound(const Character& button, int slot) {
  ButtonSoundSlot result;
  if (!readable(button) || !button.buttonSoundData || slot < 0 || slot > 3) return result;
  const Movie& movie = *button.movie;
  StreamCursor c(movie.buffer, movie.bytesPresent, button.buttonSoundData);
  // Slots are stored one after another, so reaching slot n means reading and skipping slots 0 to
  // n-1.
  for (int i = 0; i <= slot; ++i) {
    ButtonSoundSlot s;
    s.soundId = c.readU16();
    s.infoPosition = c.position;
    if (c.error) return {};
    if (i == slot) return s;
    // A zero id has no sound-info record after it, so there is nothing to skip.
    if (!s.soundId) continue;
    // Skip the sound-info record: flags, then the fields they announce.
    const uint8_t flags = c.readU8();
    if (flags & 0x01) c.skip(4);
    if (flags & 0x02) c.skip(4);
    if (flags & 0x04) c.skip(2);
    // Example: flags 0x09 skip 4 bytes, then read a count of 2 and skip 16 more bytes.
    if (flags & 0x08) c.skip(8 * int32_t(c.readU8()));
  }
  return result;
}

}  // namespace lumora
