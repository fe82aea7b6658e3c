#pragma once
// A dictionary entry: what a definition tag recorded about one character id.
// Bodies are parsed lazily by the part that first uses the character; the
// record keeps positions into the movie buffer (which never moves) and the
// few words that must be known at definition time.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

class Movie;

enum class CharacterKind : uint8_t {
  Shape = 0,
  Bitmap = 1,
  Button = 2,
  Font = 3,
  StaticText = 4,
  Sound = 5,
  Sprite = 6,
  Morph = 7,
  EditText = 9,
  Video = 10,
  ImportProxy = 0x60,
  LoadedMovie = 0x61,
  LevelRoot = 0x62,
};

// Kind created by a defining tag code, or false for a code that defines none.
bool characterKindForTag(int tagCode, CharacterKind* kind);

// Name for listings ("shape", "sprite", ...).
const char* characterKindName(CharacterKind kind);

// Reserved ids of characters the player makes itself.
enum : uint16_t {
  kLevelRootId = 0xFFFE,
  kEmptyClipId = 0xFFFA,
  kMeasuringTextId = 0xFFF9,
  kPlaceholderSpriteId = 0xFFFC,
  kLoadedMovieId = 0xFFFD,
};

// Data a higher layer derives from a character and keeps with it (a bitmap's
// decoded pixels): core only holds it and hands it back to `release` when the
// record goes, so core never depends on that layer.
struct CharacterAttachment {
  void* data = nullptr;
  void (*release)(void* data) = nullptr;
};

struct Character {
  Character() = default;
  ~Character() {
    if (attachment.release) attachment.release(attachment.data);
  }
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;

  Character* next = nullptr;  // in its dictionary bucket
  Movie* movie = nullptr;
  uint16_t id = 0;
  CharacterKind kind = CharacterKind::Shape;
  uint8_t tagCode = 0;
  // Position of the body after the fields read at definition time; for
  // bitmaps the position of the defining tag's header.
  int32_t data = 0;
  Rect bounds;  // shapes, morphs (start bounds), static and edit text
  const char* exportName = nullptr;
  // An import proxy refers to the exporting movie's character.
  Character* importTarget = nullptr;

  // Morph shape.
  Rect morphEndBounds;
  // Button: positions of the T_BUTTON_SOUND and T_BUTTON_CXFORM bodies after
  // the button id (0 = none yet), and the track-as-menu byte.
  int32_t buttonSoundData = 0;
  int32_t buttonCxformData = 0;
  uint8_t trackAsMenu = 0;
  // Button and font: the end of its defining tag, which bounds its records.
  int32_t dataEnd = 0;
  // Sprite: frame count, nested tag list length (from `data`), whether its
  // initialisation actions already ran.
  uint16_t spriteFrameCount = 0;
  int32_t spriteListLength = 0;
  bool initActionsDone = false;
  // Font: the attached font info body and its tag code.
  int32_t fontInfoData = 0;
  uint8_t fontInfoTag = 0;
  // Sound.
  uint8_t soundFormat = 0;
  uint32_t sampleCount = 0;
  uint16_t seekSamples = 0;
  int32_t soundDataLength = 0;
  // Video stream (size in twips).
  uint16_t videoFrameCount = 0;
  int32_t videoWidth = 0;
  int32_t videoHeight = 0;
  uint8_t videoFlags = 0;
  uint8_t videoCodec = 0;

  CharacterAttachment attachment;
  // Instances on a display list that show it; records made for one place
  // (placeholders, loaded movies) go when it drops to 0.
  int32_t instanceCount = 0;
};

}  // namespace lumora
