#pragma once
// The one table of tag codes. Every reader, the dispatcher, the dump tool and
// the assembler are generated from it.
//
// X(code, name, kind): kind is Definition (adds a character or defines data
// for the dictionary), Control (acts on the timeline when its frame plays)
// or Ignored (read over).
#include <cstdint>

#define LUMORA_TAG_TABLE(X)                    \
  X(0, T_END, Control)                         \
  X(1, T_SHOW_FRAME, Control)                  \
  X(2, T_SHAPE, Definition)                    \
  X(3, T_FREE_CHARACTER, Definition)           \
  X(4, T_PLACE, Control)                       \
  X(5, T_REMOVE, Control)                      \
  X(6, T_JPEG_BITS, Definition)                \
  X(7, T_BUTTON, Definition)                   \
  X(8, T_JPEG_TABLES, Definition)              \
  X(9, T_BACKGROUND, Control)                  \
  X(10, T_FONT, Definition)                    \
  X(11, T_TEXT, Definition)                    \
  X(12, T_DO_ACTION, Control)                  \
  X(13, T_FONT_INFO, Definition)               \
  X(14, T_SOUND, Definition)                   \
  X(15, T_START_SOUND, Control)                \
  X(17, T_BUTTON_SOUND, Definition)            \
  X(18, T_STREAM_HEAD, Control)                \
  X(19, T_STREAM_BLOCK, Control)               \
  X(20, T_LOSSLESS, Definition)                \
  X(21, T_JPEG2, Definition)                   \
  X(22, T_SHAPE2, Definition)                  \
  X(23, T_BUTTON_CXFORM, Definition)           \
  X(24, T_PROTECT, Ignored)                    \
  X(26, T_PLACE2, Control)                     \
  X(28, T_REMOVE2, Control)                    \
  X(32, T_SHAPE3, Definition)                  \
  X(33, T_TEXT2, Definition)                   \
  X(34, T_BUTTON2, Definition)                 \
  X(35, T_JPEG3, Definition)                   \
  X(36, T_LOSSLESS2, Definition)               \
  X(37, T_EDIT_TEXT, Definition)               \
  X(39, T_SPRITE, Definition)                  \
  X(43, T_FRAME_LABEL, Control)                \
  X(45, T_STREAM_HEAD2, Control)               \
  X(46, T_MORPH, Definition)                   \
  X(48, T_FONT2, Definition)                   \
  X(56, T_EXPORT, Definition)                  \
  X(57, T_IMPORT, Definition)                  \
  X(58, T_DEBUGGER, Ignored)                   \
  X(59, T_INIT_ACTION, Control)                \
  X(60, T_VIDEO_STREAM, Definition)            \
  X(61, T_VIDEO_FRAME, Control)                \
  X(62, T_FONT_INFO2, Definition)              \
  X(64, T_DEBUGGER2, Ignored)                  \
  X(65, T_SCRIPT_LIMITS, Definition)           \
  X(66, T_TAB_INDEX, Control)

namespace lumora {

enum class TagKind : uint8_t { Definition, Control, Ignored };

enum TagCode : uint16_t {
#define LUMORA_TAG_ENUM(code, name, kind) name = code,
  LUMORA_TAG_TABLE(LUMORA_TAG_ENUM)
#undef LUMORA_TAG_ENUM
};

// Name of a known code ("T_SHAPE"), or null for a code without an entry.
const char* tagName(int code);

// Kind of a code; codes without an entry are Ignored.
TagKind tagKind(int code);

// Code for a name such as "T_SHAPE", or -1.
int tagCodeByName(const char* name);

}  // namespace lumora
