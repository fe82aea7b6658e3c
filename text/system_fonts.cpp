// Device fonts from fontconfig (which families exist, which file serves a
// family and style) and FreeType (metrics and outlines in design units,
// unhinted, so what is measured is what is drawn).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <map>
#include <tuple>

#include "base/ascii_text.h"
#include "text/device_fonts.h"

namespace lumora {

namespace {

// The families fontconfig serves with metric-compatible faces: asking for
// one of these is answered by the face named beside it.
struct MetricAlias {
  const char* family;
  const char* servedBy;
};
// Consulted by installed() only when the family itself is not listed; the keys are lowercase to
// match the lowered lookup name.
constexpr MetricAlias kMetricAliases[] = {
    {"arial", "liberation sans"},
    {"times new roman", "liberation serif"},
    {"courier new", "liberation mono"},
    {"helvetica", "liberation sans"},
    {"times", "liberation serif"},
    {"courier", "liberation mono"},
};

// Owns its FT_Face and releases it in the destructor.
class FreeTypeFace final : public DeviceFace {
 public:
  explicit FreeTypeFace(FT_Face face) : face_(face) {}
  ~FreeTypeFace() override { FT_Done_Face(face_); }

  // Falls back to 1000 when the face reports zero, so callers that divide by it never divide by
  // zero.
  int32_t unitsPerEm() const override { return face_->units_per_EM ? face_->units_per_EM : 1000; }
  int32_t ascent() const override { return face_->ascender; }
  // FreeType's descender is usually negative (below the baseline), so negating it gives a positive
  // descent.
  int32_t descent() const override { return -face_->descender; }
  uint32_t glyphFor(uint32_t code) override { return FT_Get_Char_Index(face_, code); }
  int32_t advance(uint32_t glyph) override {
    // The glyph is loaded unscaled and unhinted, so the advance is in design units; a load failure
    // gives 0.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return 0;
    return int32_t(face_->glyph->advance.x);
  }
  void outline(uint32_t glyph, OutlineReceiver& out) override {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return;
    // A failed load or a non-outline glyph, such as a bitmap, sends nothing to the receiver.
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
    // The shift and delta are zero, so coordinates reach the callbacks unchanged.
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    Walk walk{&out, 0, 0};
    FT_Outline_Decompose(&face_->glyph->outline, &funcs, &walk);
  }

 private:
  // Each callback updates the current point, and cubicTo needs it as the start of its curve.
  struct Walk {
    OutlineReceiver* out;
    FT_Pos x, y;
  };
  static int moveTo(const FT_Vector* p, void* u) {
    auto* w = static_cast<Walk*>(u);
    w->out->moveTo(int32_t(p->x), int32_t(p->y));
    w->x = p->x;
    w->y = p->y;
    return 0;
  }
  static int lineTo(const FT_Vector* p, void* u) {
    auto* w = static_cast<Walk*>(u);
    w->out->lineTo(int32_t(p->x), int32_t(p->y));
    w->x = p->x;
    w->y = p->y;
    return 0;
  }
  static int conicTo(const FT_Vector* c, const FT_Vector* p, void* u) {
    auto* w = static_cast<Walk*>(u);
    w->out->quadTo(int32_t(c->x), int32_t(c->y), int32_t(p->x), int32_t(p->y));
    w->x = p->x;
    w->y = p->y;
    return 0;
  }
  // Cubic outlines as two quadratic halves through the midpoint.
  static int cubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* p, void* u) {
    auto* w = static_cast<Walk*>(u);
    // The cubic's point at t=0.5 is (P0+3A+3B+P)/8, and each half uses (P0+3A)/4 or (3B+P)/4 as
    // its control. Example in x with P0=0, A=0, B=80, P=80: midpoint 40, controls 0 and 80.
    const FT_Pos mx = (w->x + 3 * a->x + 3 * b->x + p->x) / 8, my = (w->y + 3 * a->y + 3 * b->y + p->y) / 8;
    w->out->quadTo(int32_t((w->x + 3 * a->x) / 4), int32_t((w->y + 3 * a->y) / 4), int32_t(mx), int32_t(my));
    w->out->quadTo(int32_t((3 * b->x + p->x) / 4), int32_t((3 * b->y + p->y) / 4), int32_t(p->x), int32_t(p->y));
    w->x = p->x;
    w->y = p->y;
    return 0;
  }

  FT_Face face_;
};

class SystemFontService final : public DeviceFontService {
 public:
  // The dpi goes into every fontconfig match made by open().
  explicit SystemFontService(int dpi) : dpi_(dpi) {
    FcInit();
    FT_Init_FreeType(&library_);
  }
  ~SystemFontService() override {
    // Faces are freed before FT_Done_FreeType, so no FT_Face outlives its library.
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
  }

  // Matching ignores ASCII case, and every answer is cached, negative ones included. Example:
  // "Arial" absent but "Liberation Sans" listed gives true.
  bool installed(std::string_view family) override {
    const std::string key = asciiLowered(family);
    auto cached = installed_.find(key);
    if (cached != installed_.end()) return cached->second;
    bool found = false;
    for (const std::string& f : families()) found = found || asciiLowered(f) == key;
    for (const MetricAlias& a : kMetricAliases)
      if (!found && key == a.family) found = installedFolded(a.servedBy);
    installed_[key] = found;
    return found;
  }

  // The list is read once, and each call returns a copy of it.
  std::vector<std::string> families() override {
    if (!familiesRead_) readFamilies();
    return families_;
  }

  // Faces are cached by lowered name and style, and a null result is cached too, so a failed open
  // is not retried.
  DeviceFace* face(std::string_view family, bool bold, bool italic) override {
    auto key = std::make_tuple(asciiLowered(family), bold, italic);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<DeviceFace>& slot = faces_[key];
    slot = open(std::string(family), bold, italic);
    return slot.get();
  }

 private:
  bool installedFolded(const std::string& key) {
    for (const std::string& f : families())
      if (asciiLowered(f) == key) return true;
    return false;
  }

  // A font can carry several family names; the map keeps the first spelling seen for each lowered
  // name and yields them sorted by that name.
  void readFamilies() {
    familiesRead_ = true;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* list = FcFontList(nullptr, pattern, set);
    std::map<std::string, std::string> unique;
    for (int i = 0; list && i < list->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(list->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        std::string s(reinterpret_cast<const char*>(name));
        unique.emplace(asciiLowered(s), s);
      }
    }
    for (auto& [k, v] : unique) families_.push_back(v);
    if (list) FcFontSetDestroy(list);
    FcObjectSetDestroy(set);
    FcPatternDestroy(pattern);
  }

  // After fontconfig substitution the best match may belong to another family. The result is null
  // when FreeType failed to start, nothing matched or the file did not open.
  std::unique_ptr<DeviceFace> open(const std::string& family, bool bold, bool italic) {
    if (!library_) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_DPI, dpi_);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    std::unique_ptr<DeviceFace> face;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FT_Face ft = nullptr;
      // FT_New_Face returns 0 on success; the face then passes to FreeTypeFace, which owns it.
      if (!FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &ft)) face = std::make_unique<FreeTypeFace>(ft);
    }
    FcPatternDestroy(match);
    return face;
  }

  int dpi_;
  FT_Library library_ = nullptr;
  bool familiesRead_ = false;
  std::vector<std::string> families_;
  std::map<std::string, bool> installed_;
  std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<DeviceFace>> faces_;
};

}  // namespace

std::unique_ptr<DeviceFontService> makeSystemFontService(int dpi) {
  return std::make_unique<SystemFontService>(dpi);
}

// Service constructors call FcInit but their destructors leave fontconfig running; this is the
// call that shuts it down.
void releaseSystemFontLibrary() { FcFini(); }

}  // namespace lumora
