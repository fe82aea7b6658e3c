/*
 * Runs parseLevelTarget over a table of target strings, each with a file version and a strict or
 * loose mode, and checks both whether parsing succeeds and which level number it yields.
 */
#include "core/movie/level_target.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Strict mode rejects trailing text after the number, while loose mode accepts it; an uppercase
// prefix passes at version 6 but not at 7, and negative numbers parse.
TEST(LevelTargetTest, StrictAndLooseForms) {
  const struct {
    const char* text;
    int version;
    bool strict;
    int32_t level;  // -1: not a level
  } cases[] = {
      {"_level10", 7, true, 10},   {"_level10/", 7, true, 10},  {"_level10a", 7, true, -1},
      {"_level10a", 7, false, 10}, {"_level10//", 7, true, -1}, {"_level1.5", 7, true, 1},
      {"_level-2", 7, true, -2},   {"_LEVEL3", 6, true, 3},     {"_LEVEL3", 7, true, -1},
      {"_lumora4", 7, true, 4},    {"_LuMoRa4", 5, true, 4},    {"_level", 7, true, -1},
      {"_level/", 7, false, -1},   {"_blank", 7, true, -1},     {"level1", 7, true, -1},
  };
  for (const auto& c : cases) {
    int32_t level = -1;
    const bool parsed = parseLevelTarget(c.text, c.version, c.strict, &level);
    // A refused parse is mapped to -1, so rows expecting -1 need no separate check of the level
    // value.
    EXPECT_EQ(parsed ? level : -1, c.level) << c.text << " v" << c.version;
    EXPECT_EQ(parsed, c.level != -1) << c.text;
  }
}

}  // namespace
}  // namespace lumora
