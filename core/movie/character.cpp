/*
 * Maps defining tag codes to character kinds, and kinds to the names used in listings.
 */
#include "core/movie/character.h"

#include "format/tag_codes.h"

namespace lumora {

bool characterKindForTag(int tagCode, CharacterKind* kind) {
  CharacterKind k;
  switch (tagCode) {
    case T_SHAPE:
    case T_SHAPE2:
    // Several tag codes share one kind, so the exact code has to be kept separately on the
    // character in tagCode.
    case T_SHAPE3: k = CharacterKind::Shape; break;
    case T_JPEG_BITS:
    case T_LOSSLESS:
    case T_JPEG2:
    case T_JPEG3:
    case T_LOSSLESS2: k = CharacterKind::Bitmap; break;
    case T_BUTTON:
    case T_BUTTON2: k = CharacterKind::Button; break;
    case T_FONT:
    case T_FONT2: k = CharacterKind::Font; break;
    case T_TEXT:
    case T_TEXT2: k = CharacterKind::StaticText; break;
    case T_SOUND: k = CharacterKind::Sound; break;
    case T_SPRITE: k = CharacterKind::Sprite; break;
    case T_MORPH: k = CharacterKind::Morph; break;
    case T_EDIT_TEXT: k = CharacterKind::EditText; break;
    case T_VIDEO_STREAM: k = CharacterKind::Video; break;
    // An unknown code returns false and leaves *kind as it was.
    default: return false;
  }
  // A null kind lets a caller only test whether the code defines a character.
  if (kind) *kind = k;
  return true;
}

const char* characterKindName(CharacterKind kind) {
  switch (kind) {
    case CharacterKind::Shape: return "shape";
    case CharacterKind::Bitmap: return "bitmap";
    case CharacterKind::Button: return "button";
    case CharacterKind::Font: return "font";
    case CharacterKind::StaticText: return "static text";
    case CharacterKind::Sound: return "sound";
    case CharacterKind::Sprite: return "sprite";
    case CharacterKind::Morph: return "morph shape";
    case CharacterKind::EditText: return "edit text";
    case CharacterKind::Video: return "video";
    // ImportProxy, LoadedMovie and LevelRoot come from no tag in characterKindForTag, but they
    // still have names.
    case CharacterKind::ImportProxy: return "import proxy";
    case CharacterKind::LoadedMovie: return "loaded movie";
    case CharacterKind::LevelRoot: return "level root";
  }
  // Reached only for a value outside the enumerators, such as 8, which the enum skips.
  return "unknown";
}

}  // namespace lumora
