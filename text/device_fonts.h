#pragma once
// Fonts of the system for edit text without outlines. The service answers
// which families are installed and opens faces; the names a movie asks for
// go through the alias table and fallbacks of deviceFontName first. Faces
// work in their own design units (y up); callers scale by size / unitsPerEm.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Receives one glyph outline in design units, y up.
class OutlineReceiver {
 public:
  virtual ~OutlineReceiver() = default;
  virtual void moveTo(int32_t x, int32_t y) = 0;
  virtual void lineTo(int32_t x, int32_t y) = 0;
  virtual void quadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) = 0;
};

class DeviceFace {
 public:
  virtual ~DeviceFace() = default;
  virtual int32_t unitsPerEm() const = 0;
  virtual int32_t ascent() const = 0;   // design units, positive
  virtual int32_t descent() const = 0;  // design units, positive
  // The glyph of a character, 0 when the face has none.
  virtual uint32_t glyphFor(uint32_t code) = 0;
  virtual int32_t advance(uint32_t glyph) = 0;
  virtual void outline(uint32_t glyph, OutlineReceiver& out) = 0;
};

class DeviceFontService {
 public:
  virtual ~DeviceFontService() = default;
  // An exact family match (metric-compatible stand-ins count for the
  // family they stand in for).
  virtual bool installed(std::string_view family) = 0;
  virtual std::vector<std::string> families() = 0;
  // A face for the family and style, owned by the service; null when none
  // can be opened.
  virtual DeviceFace* face(std::string_view family, bool bold, bool italic) = 0;
};

// The system family for a requested name: aliases first (case-insensitive),
// then the first installed entry of a comma-separated list (each at most 31
// bytes), then the fallback for the language and movie version.
std::string deviceFontName(DeviceFontService& fonts, std::string_view requested, uint8_t language,
                           int movieVersion);

// fontconfig and FreeType; `dpi` is what fontconfig is told of the screen.
std::unique_ptr<DeviceFontService> makeSystemFontService(int dpi = 96);
// Gives back what fontconfig keeps for the whole process. Call it once, as
// the program ends, after every font service is gone.
void releaseSystemFontLibrary();

}  // namespace lumora
