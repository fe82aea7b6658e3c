/*
 * Handles the definition tags of a timeline: doDefinitionTag sends each code that isDefinitionTag
 * lists to a small reader. Most readers create a dictionary entry through createFromTag and keep
 * the position of the body still to be parsed, plus the few fields needed now. Font info, button
 * sound and button color transform tags find an existing entry and record their own body position.
 * Export, import and script-limit tags update the Movie itself. Sprites are first validated by
 * scanSpriteEnd, which is the only path that can return -1.
 */
#include "core/movie/definition_tags.h"

#include <string>

#include "core/movie/movie.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"

namespace lumora {

namespace {

// Creates the character for the id at the cursor, or null when the id is
// already defined (the first definition wins) or memory is short.
Character* createFromTag(Timeline& t, int code) {
  // The id is consumed even when no character is made, so the cursor is already past it for
  // callers that return early.
  const uint16_t id = t.cursor.readU16();
  Character* c = t.movie->dictionary.create(t.movie, id);
  if (!c) return nullptr;
  // Every caller passes a code that characterKindForTag knows, so the kind is always set.
  characterKindForTag(code, &c->kind);
  c->tagCode = static_cast<uint8_t>(code);
  return c;
}

// Shapes, static text and edit text: id, bounds, body kept.
void defineWithBounds(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (!c) return;
  c->bounds = t.cursor.readRect();
  // The body kept is whatever follows the bounds rectangle.
  c->data = t.cursor.position;
}

// Bitmaps are decoded later by re-reading their own tag, so they keep the
// position of the tag header. The format requires the long header form, for
// which this is the position after the id minus 8.
void defineBitmap(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (c) c->data = t.cursor.tagStart;
}

void defineButton(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (!c) return;
  // Reading the track-as-menu byte first leaves data on the action offset, which recordsStart
  // skips with its +2.
  if (code == T_BUTTON2) c->trackAsMenu = t.cursor.readU8();
  c->data = t.cursor.position;
  c->dataEnd = t.cursor.tagEnd;
}

void defineMorph(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (!c) return;
  c->bounds = t.cursor.readRect();
  c->morphEndBounds = t.cursor.readRect();
  c->data = t.cursor.position;
}

void defineSound(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (!c) return;
  StreamCursor& s = t.cursor;
  c->soundFormat = s.readU8();
  c->sampleCount = s.readU32();
  // The top four bits choose the layout: 2 carries a seek value, while 0, 1, 3, 5 and 6 carry
  // none. Any other value removes the entry, so the id stays undefined. Example: a format byte of
  // 0x2E gives 2, so the seek value is read.
  switch (c->soundFormat >> 4) {
    case 2: c->seekSamples = s.readU16(); break;
    case 0: case 1: case 3: case 5: case 6: c->seekSamples = 0; break;
    default: t.movie->dictionary.remove(c->id); return;
  }
  c->data = s.position;
  c->soundDataLength = s.tagEnd - s.position;
}

void defineVideo(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (!c) return;
  StreamCursor& s = t.cursor;
  c->videoFrameCount = s.readU16();
  // Pixels become twips at 20 per pixel, so a width of 320 is stored as 6400.
  c->videoWidth = s.readU16() * 20;
  c->videoHeight = s.readU16() * 20;
  c->videoFlags = s.readU8();
  c->videoCodec = s.readU8();
  c->data = s.position;
}

int defineSprite(Timeline& t, int code) {
  StreamCursor& s = t.cursor;
  const uint16_t id = s.readU16();
  const uint16_t frames = s.readU16();
  // An id already in this movie's own dictionary keeps its first definition, and the nested list
  // is not scanned again.
  if (t.movie->dictionary.findOwn(id)) return 0;
  const int32_t listStart = s.position;
  // The list is validated before any entry exists, so a corrupt sprite leaves its id undefined;
  // scanSpriteEnd has already requested the quit.
  if (scanSpriteEnd(*t.movie, listStart, s.tagEnd) < 0) return -1;
  Character* c = t.movie->dictionary.create(t.movie, id);
  if (!c) return 0;
  c->kind = CharacterKind::Sprite;
  c->tagCode = static_cast<uint8_t>(code);
  c->data = listStart;
  c->spriteFrameCount = frames;
  // Example: a tag ending at 500 with its list starting at 120 gives a length of 380.
  c->spriteListLength = s.tagEnd - listStart;
  return 0;
}

void freeCharacter(Timeline& t) { t.movie->dictionary.remove(t.cursor.readU16()); }

void jpegTables(Timeline& t) {
  Movie& m = *t.movie;
  // Only the first T_JPEG_TABLES counts, and its body is kept in place.
  if (m.jpegTablesData) return;
  m.jpegTablesData = t.cursor.position;
  m.jpegTablesLength = t.cursor.tagEnd - t.cursor.position;
}

// The name table keys a font by its style bits (bold 1, italic 2, the
// Japanese code set 0x40) over a space, then its name; the first font under
// a key keeps it.
void enterFontName(Movie& m, const uint8_t* name, int length, uint8_t styleBits, Character* font) {
  // Example: style bits 3 give a first key character of 35, followed by the name bytes.
  std::string key(1, char(32 + styleBits));
  key.append(reinterpret_cast<const char*>(name), size_t(length));
  for (const MovieFontName& entry : m.fontNames)
    if (entry.key == key) return;
  m.fontNames.push_back({std::move(key), font});
}

void defineFont(Timeline& t, int code) {
  Character* c = createFromTag(t, code);
  if (!c) return;
  StreamCursor& s = t.cursor;
  c->data = s.position;
  c->dataEnd = s.tagEnd;
  // A name is read here only from a T_FONT2 header; other fonts are named only through fontInfo.
  if (code != T_FONT2) return;
  const uint8_t flags = s.readU8();
  // The byte between the flags and the name length is read and ignored.
  s.readU8();
  const uint8_t length = s.readU8();
  // A name longer than the remaining bytes is not entered.
  if (!s.has(length)) return;
  // Masking with 0x43 keeps only the bold, italic and code-set bits that the name table keys on.
  enterFontName(*t.movie, s.data + s.position, length, flags & 0x43, c);
}

void fontInfo(Timeline& t, int code) {
  Character* c = t.movie->dictionary.find(t.cursor.readU16());
  if (!c || c->kind != CharacterKind::Font) return;
  const bool first = !c->fontInfoData;
  if (first) c->fontInfoData = t.cursor.position;
  c->fontInfoTag = static_cast<uint8_t>(code);
  if (!first) return;
  StreamCursor& s = t.cursor;
  const uint8_t length = s.readU8();
  // The flags byte follows the name, so this check covers the name plus one byte.
  if (!s.has(length + 1)) return;
  const uint8_t flags = s.data[s.position + length];
  // Info flag 0x02 becomes bold (1), 0x04 becomes italic (2) and 0x20 becomes the code set (0x40);
  // for example, flags 0x06 give style bits 3.
  const uint8_t styleBits = uint8_t((flags & 0x02 ? 1 : 0) | (flags & 0x04 ? 2 : 0) | (flags & 0x20 ? 0x40 : 0));
  enterFontName(*t.movie, s.data + s.position, length, styleBits, c);
}

// T_BUTTON_SOUND and T_BUTTON_CXFORM attach to an existing button; only the
// first tag of each kind counts.
void buttonAttachment(Timeline& t, int code) {
  Character* c = t.movie->dictionary.find(t.cursor.readU16());
  if (!c || c->kind != CharacterKind::Button) return;
  int32_t& slot = code == T_BUTTON_SOUND ? c->buttonSoundData : c->buttonCxformData;
  // The body position after the button id is stored only while the chosen field is still 0.
  if (!slot) slot = t.cursor.position;
}

void exportNames(Timeline& t) {
  // The cursor is copied and limited to the tag end, so reading the list leaves the timeline's own
  // cursor untouched.
  StreamCursor s = t.cursor;
  s.limit = s.tagEnd;
  Movie& m = *t.movie;
  for (int n = s.readU16(); n > 0 && !s.error; --n) {
    const uint16_t id = s.readU16();
    const char* name = s.readString();
    if (!name) break;  // read past the tag end: skipped
    Character* c = m.dictionary.find(id);
    // Names for undefined ids are skipped; an id exported twice keeps the later name on the
    // character and appears twice in exports.
    if (!c) continue;
    c->exportName = name;
    m.exports.push_back({name, c});
  }
}

void importCharacters(Timeline& t) {
  StreamCursor s = t.cursor;
  s.limit = s.tagEnd;
  const char* url = s.readString();
  // If no URL can be read inside the tag, the whole tag is ignored.
  if (!url) return;
  Movie& m = *t.movie;
  m.importUrl = url;
  m.importListPosition = s.position;
  // The host receives the position of the entry list that follows the URL.
  m.host->beginImport(m, url, s.position);
}

void scriptLimits(Timeline& t) {
  Movie& m = *t.movie;
  m.maxRecursion = t.cursor.readU16();
  // The limit is stored in milliseconds, so a value of 15 becomes 15000.
  m.scriptTimeoutMs = int32_t{t.cursor.readU16()} * 1000;
  m.hasScriptLimits = true;
  if (m.host) m.host->scriptLimitsRead(m);
}

}  // namespace

bool isDefinitionTag(int code) {
  // Every code listed here has its own case in doDefinitionTag.
  switch (code) {
    case T_END: case T_SHAPE: case T_FREE_CHARACTER: case T_JPEG_BITS: case T_BUTTON:
    case T_JPEG_TABLES: case T_FONT: case T_TEXT: case T_FONT_INFO: case T_SOUND:
    case T_BUTTON_SOUND: case T_LOSSLESS: case T_JPEG2: case T_SHAPE2: case T_BUTTON_CXFORM:
    case T_SHAPE3: case T_TEXT2: case T_BUTTON2: case T_JPEG3: case T_LOSSLESS2:
    case T_EDIT_TEXT: case T_SPRITE: case T_MORPH: case T_FONT2: case T_EXPORT: case T_IMPORT:
    case T_VIDEO_STREAM: case T_FONT_INFO2: case T_SCRIPT_LIMITS:
      return true;
    default:
      return false;
  }
}

int doDefinitionTag(Timeline& t, int code) {
  switch (code) {
    case T_END: t.ended = true; return 0;
    case T_SHAPE: case T_SHAPE2: case T_SHAPE3:
    case T_TEXT: case T_TEXT2: case T_EDIT_TEXT: defineWithBounds(t, code); return 0;
    case T_FREE_CHARACTER: freeCharacter(t); return 0;
    case T_JPEG_BITS: case T_LOSSLESS: case T_JPEG2: case T_JPEG3: case T_LOSSLESS2:
      defineBitmap(t, code); return 0;
    case T_BUTTON: case T_BUTTON2: defineButton(t, code); return 0;
    case T_JPEG_TABLES: jpegTables(t); return 0;
    case T_FONT: case T_FONT2: defineFont(t, code); return 0;
    case T_FONT_INFO: case T_FONT_INFO2: fontInfo(t, code); return 0;
    case T_SOUND: defineSound(t, code); return 0;
    case T_BUTTON_SOUND: case T_BUTTON_CXFORM: buttonAttachment(t, code); return 0;
    // Only a sprite can fail, by returning -1 from its scan.
    case T_SPRITE: return defineSprite(t, code);
    case T_MORPH: defineMorph(t, code); return 0;
    case T_EXPORT: exportNames(t); return 0;
    case T_IMPORT: importCharacters(t); return 0;
    case T_VIDEO_STREAM: defineVideo(t, code); return 0;
    case T_SCRIPT_LIMITS: scriptLimits(t); return 0;
    default: return 0;
  }
}

int scanSpriteEnd(Movie& movie, int32_t start, int32_t end) {
  // The scan reads against the whole file length but is limited to the end of the sprite tag.
  StreamCursor c(movie.buffer, movie.fileLength, start);
  c.limit = end;
  for (;;) {
    TagHeaderInfo info;
    const int code = readTagHeader(c, end, &info);
    if (code == T_END) return 0;
    if (code < 0) {
      // A header that is incomplete, or one beyond the limit that starts within 2 bytes of the
      // end, means the list ran out without T_END; any other fault gets its own description.
      const bool atListEnd = code == kTagIncomplete ||
                             (info.fault == TagHeaderFault::BeyondLimit && info.start + 2 > end);
      const std::string why = atListEnd ? "sprite tag list has no T_END before the end of its tag"
                                  : describeTagHeaderFault(info);
      // A corrupt header is reported at its own start, and any other fault at the cursor position.
      movie.requestQuit(code == kTagCorrupt ? info.start : c.position, why);
      return -1;
    }
    // The body is skipped so that the next header can be read.
    c.position = c.tagEnd;
  }
}

}  // namespace lumora
