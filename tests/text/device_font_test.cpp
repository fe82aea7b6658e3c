// Device font names through aliases, lists and fallbacks, with a fake set
// of installed families, and the system service on the test machine's
// fonts (fonts-liberation2 and fonts-dejavu-core).
#include <gtest/gtest.h>

#include <set>

#include "text/device_fonts.h"
#include "text/font_character.h"

namespace lumora {
namespace {

class FakeFonts final : public DeviceFontService {
 public:
  std::set<std::string> names{"Arial", "Times New Roman", "Courier New", "Verdana"};
  bool installed(std::string_view family) override { return names.count(std::string(family)) > 0; }
  std::vector<std::string> families() override { return {names.begin(), names.end()}; }
  DeviceFace* face(std::string_view, bool, bool) override { return nullptr; }
};

TEST(DeviceFontName, AliasesListsAndFallbacks) {
  FakeFonts fonts;
  struct Case {
    const char* requested;
    uint8_t language;
    int version;
    const char* family;
  };
  const Case cases[] = {
      {"_sans", kLanguageLatin, 7, "Arial"},
      {"_Sans", kLanguageLatin, 7, "Arial"},
      {"_SERIF", kLanguageLatin, 6, "Times New Roman"},
      {"_typewriter", kLanguageLatin, 5, "Courier New"},
      {"Verdana", kLanguageLatin, 7, "Verdana"},
      {"No Such Font, Arial", kLanguageLatin, 7, "Arial"},
      {"No Such Font", kLanguageLatin, 7, "Times New Roman"},
      {"No Such Font", kLanguageKorean, 7, "Batang"},
      {"No Such Font", kLanguageSimplifiedChinese, 6, "MS UI Gothic"},
      {"No Such Font", kLanguageNone, 7, "No Such Font"},
      {"No Such Font", kLanguageKorean, 5, "Times New Roman"},
      // An alias whose family is not installed falls back by language.
      {"_\xE7\xAD\x89\xE5\xB9\x85", kLanguageJapanese, 7,
       "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deviceFontName(fonts, c.requested, c.language, c.version), c.family) << c.requested;
  }
  // The Japanese gothic is "MS UI Gothic" only where it is installed.
  EXPECT_NE(deviceFontName(fonts, "_\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", kLanguageJapanese, 7), "MS UI Gothic");
  fonts.names.insert("MS UI Gothic");
  EXPECT_EQ(deviceFontName(fonts, "_\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", kLanguageJapanese, 7), "MS UI Gothic");
}

TEST(SystemFonts, MetricCompatibleFamiliesServeTheStandardNames) {
  std::unique_ptr<DeviceFontService> fonts = makeSystemFontService();
  EXPECT_TRUE(fonts->installed("Liberation Sans"));
  EXPECT_TRUE(fonts->installed("DejaVu Sans"));
  EXPECT_TRUE(fonts->installed("Arial"));
  EXPECT_TRUE(fonts->installed("times new roman"));
  EXPECT_FALSE(fonts->installed("No Such Family Anywhere"));
  DeviceFace* arial = fonts->face("Arial", false, false);
  ASSERT_NE(arial, nullptr);
  // Liberation Sans is metric-compatible: "A" is 1366 of 2048 units, as in Arial.
  EXPECT_EQ(arial->unitsPerEm(), 2048);
  EXPECT_EQ(arial->advance(arial->glyphFor('A')), 1366);
  EXPECT_EQ(arial->glyphFor(0x10FFFD), 0u);
}

}  // namespace
}  // namespace lumora
