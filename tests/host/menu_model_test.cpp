// The context-menu model, the custom items a movie may add, the player
// commands of the menus and the file-type registration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/player/player.h"
#include "core/stage/view_matrix.h"
#include "core/player/context_menu_model.h"
#include "host/file_types.h"
#include "host/headless/headless_host.h"
#include "host/movie_feed.h"
#include "core/player/player_commands.h"
#include "bindings/script_context_menu.h"
#include "host/player_assembly.h"
#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Joins the captions of the visible entries in menu order, each followed by "|", with a separator
// shown as "-"; hidden entries add nothing, so the string records both which items show and where
// the separators fall, and a model with no visible entries gives "".
std::string visibleCaptions(const ContextMenuModel& model) {
  std::string out;
  for (const ContextMenuEntry& e : model.entries()) {
    if (!e.visible) continue;
    out += e.separator() ? std::string("-") : std::string(e.caption);
    out += "|";
  }
  return out;
}

// Each movie state shows its own fixed list; with both flags false, Print and Settings stay
// disabled in every state, and with both true the NotLoaded entry is still disabled.
TEST(ContextMenuModelTest, MovieStates) {
  struct Case {
    MovieMenuState state;
    const char* visible;
  } cases[] = {
      {MovieMenuState::NotLoaded, "Movie Not Loaded...|-|About Quorvane Lumora Player 7...|"},
      {MovieMenuState::MenuOff, "Settings...|-|About Quorvane Lumora Player 7...|"},
      {MovieMenuState::OneFrame,
       "Zoom In|Zoom Out|100%|Show All|-|High|Med|Low|-|Settings...|-|Print|-|About Quorvane Lumora "
       "Player 7...|"},
      {MovieMenuState::ManyFrames,
       "Zoom In|Zoom Out|100%|Show All|-|High|Med|Low|-|Play|Loop|-|Rewind|Forward|Back|-|"
       "Settings...|-|Print|-|About Quorvane Lumora Player 7...|"},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so no state from an earlier case carries into the next one.
    ContextMenuModel model;
    model.showMovieState(c.state, false, false);
    EXPECT_EQ(visibleCaptions(model), c.visible) << int(c.state);
    // Entries are looked up by their fixed index constants, which works whether or not the entry
    // is currently visible.
    EXPECT_FALSE(model.entries()[kMenuPrint].enabled);
    EXPECT_FALSE(model.entries()[kMenuSettings].enabled);
  }
  ContextMenuModel model;
  model.showMovieState(MovieMenuState::NotLoaded, true, true);
  EXPECT_FALSE(model.entries()[kMenuNotLoaded].enabled);
}

TEST(ContextMenuModelTest, BuiltInItemsAndTheirSeparators) {
  ContextMenuModel model;
  model.showMovieState(MovieMenuState::ManyFrames, true, true);
  BuiltInItems items;
  items.zoom = false;
  items.quality = true;
  items.play = true;
  items.print = false;
  // loop, rewind and forward_back missing: they stay, but count as false
  // for the separators.
  model.applyBuiltInItems(items, MovieMenuState::ManyFrames);
  // Traced: zoom false removes Zoom In through Show All together with the separator after them,
  // while print false removes Print but keeps both separators around it, which leaves the adjacent
  // "-|-" before About.
  EXPECT_EQ(visibleCaptions(model),
            "High|Med|Low|-|Play|Loop|-|Rewind|Forward|Back|-|Settings...|-|-|About Quorvane Lumora "
            "Player 7...|");
  // A one-frame movie ignores the playback keys; menu off ignores all.
  ContextMenuModel off;
  off.showMovieState(MovieMenuState::MenuOff, true, true);
  BuiltInItems all;
  all.zoom = all.quality = all.print = true;
  // Even with every key set to true, the result matches the MenuOff list from MovieStates.
  off.applyBuiltInItems(all, MovieMenuState::MenuOff);
  EXPECT_EQ(visibleCaptions(off), "Settings...|-|About Quorvane Lumora Player 7...|");
}

// Traced against the expectations: the first caption loses its surrounding whitespace and the 0x7f
// byte and becomes "Hello". The 150 x's are cut to 100. Offers 2 to 8 are all rejected, because
// only 8 items come out. The loop's items sit at offers 9 to 18, and the limit of 15 keeps only
// items 0 to 5.
TEST(ContextMenuModelTest, CustomItemsAreCleanedAndLimited) {
  std::vector<CustomMenuItem> offered;
  auto add = [&](const std::string& caption) {
    CustomMenuItem item;
    item.caption = caption;
    // The offer's index goes with the item so that an accepted item can be traced back to its
    // offer; item 5 is offer 9 + 5 = 14.
    item.source = int(offered.size());
    offered.push_back(item);
  };
  add("  \t Hello\x7f ");
  add(std::string(150, 'x'));
  add("hello");            // repeats "Hello"
  add("   ");              // empty
  add("zoom in");          // a player item
  add("Copy");             // an editing item
  add("My Settings");      // names the settings
  add("About quorvane");   // names the player
  add("the lumora player thing");
  for (int i = 0; i < 10; ++i) add("item " + std::to_string(i));
  std::vector<CustomMenuItem> accepted = acceptCustomItems(offered);
  ASSERT_GE(accepted.size(), 2u);
  EXPECT_EQ(accepted[0].caption, "Hello");
  EXPECT_EQ(accepted[1].caption, std::string(100, 'x'));
  // Only the first 15 offered are considered: items 0..5 make it.
  ASSERT_EQ(accepted.size(), 8u);
  EXPECT_EQ(accepted.back().caption, "item 5");
  EXPECT_EQ(accepted.back().source, 14);
}

// A 200 x 100 pixel movie loaded into a player with a 200 x 100 view.
class CommandsTest : public ::testing::Test {
 protected:
  // The view is sized to the same 200 x 100 that each runPlayerCommand call below passes. The
  // ASSERT ends the test if the fixture movie did not start.
  void SetUp() override {
    host.setViewSize(200, 100);
    std::string bytes = test::slurp(std::string(LUMORA_BINARY_DIR) + "/fixtures/host/projector.qmv");
    feedLevel0(player, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(player.started());
  }
  // Members initialize in declaration order, so the host exists before the assembly takes its
  // address, and the player reference binds only after the assembly is built.
  HeadlessHost host;
  PlayerAssembly assembly{&host};
  Player& player = assembly.player();
};

// At 20 twips per pixel, the 200-pixel-wide movie is 4000 twips across. One zoom-in halves the
// view to 2000 twips. Further zooming stops at 200 twips across the 200-pixel view, which is one
// twip per pixel, and 100 twips high.
TEST_F(CommandsTest, ZoomStopsAtOneTwipPerPixel) {
  EXPECT_TRUE(runPlayerCommand(player, kCommandZoomIn, 200, 100));
  ASSERT_NE(player.zoomView(), nullptr);
  EXPECT_EQ(player.zoomView()->xmax - player.zoomView()->xmin, 2000);
  for (int i = 0; i < 20; ++i) runPlayerCommand(player, kCommandZoomIn, 200, 100);
  const Rect* view = player.zoomView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->xmax - view->xmin, 200);
  EXPECT_EQ(view->ymax - view->ymin, 100);
  // Zooming out far enough covers the movie again and clears the zoom.
  for (int i = 0; i < 20; ++i) runPlayerCommand(player, kCommandZoomOut, 200, 100);
  EXPECT_EQ(player.zoomView(), nullptr);
}

// Zooming in at the bottom-right pixel gives a half-size view of 2000 x 1000 twips that is kept
// inside the movie's 4000 x 2000, so it ends exactly at the movie's bottom-right corner.
TEST_F(CommandsTest, ZoomAtAPointStaysInsideTheMovie) {
  runPlayerCommand(player, kCommandZoomInAtPoint, 200, 100, Point{199, 99});
  const Rect* view = player.zoomView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->xmax, 4000);
  EXPECT_EQ(view->ymax, 2000);
  EXPECT_EQ(view->xmin, 2000);
  EXPECT_EQ(view->ymin, 1000);
}

// Actual size switches the stage to no-scale and checks that command. Zooming in from there
// returns the stage to show-all with a zoom view, and Show All then clears the zoom.
TEST_F(CommandsTest, ActualSizeShowAllAndZoomFromNoScale) {
  runPlayerCommand(player, kCommandActualSize, 200, 100);
  EXPECT_EQ(player.stageMode() & kStageScaleModeMask, kScaleNoScale);
  EXPECT_TRUE(playerCommandState(player, kCommandActualSize).checked);
  EXPECT_FALSE(playerCommandState(player, kCommandShowAll).checked);
  runPlayerCommand(player, kCommandZoomIn, 200, 100);
  EXPECT_EQ(player.stageMode() & kStageScaleModeMask, kScaleShowAll);
  EXPECT_NE(player.zoomView(), nullptr);
  runPlayerCommand(player, kCommandShowAll, 200, 100);
  EXPECT_EQ(player.zoomView(), nullptr);
  EXPECT_TRUE(playerCommandState(player, kCommandShowAll).checked);
}

// The fixture's frames run from 0 to 2. Back is disabled on the first frame and Forward on the
// last, where Forward changes nothing. Play toggles playing and its checked state, Rewind returns
// to frame 0, and Loop flips the movie's loop flag.
TEST_F(CommandsTest, PlaybackCommandsMoveLevel0) {
  Movie& movie = player.level0();
  EXPECT_EQ(movie.currentFrame, 0);
  EXPECT_FALSE(playerCommandState(player, kCommandBack).enabled);
  EXPECT_TRUE(playerCommandState(player, kCommandForward).enabled);
  runPlayerCommand(player, kCommandForward, 200, 100);
  runPlayerCommand(player, kCommandForward, 200, 100);
  EXPECT_EQ(movie.currentFrame, 2);
  EXPECT_FALSE(playerCommandState(player, kCommandForward).enabled);
  runPlayerCommand(player, kCommandForward, 200, 100);
  EXPECT_EQ(movie.currentFrame, 2);
  runPlayerCommand(player, kCommandBack, 200, 100);
  EXPECT_EQ(movie.currentFrame, 1);
  EXPECT_FALSE(movie.playing);
  runPlayerCommand(player, kCommandPlay, 200, 100);
  EXPECT_TRUE(movie.playing);
  EXPECT_TRUE(playerCommandState(player, kCommandPlay).checked);
  runPlayerCommand(player, kCommandPlay, 200, 100);
  EXPECT_FALSE(movie.playing);
  runPlayerCommand(player, kCommandRewind, 200, 100);
  EXPECT_EQ(movie.currentFrame, 0);
  const bool loop = movie.loop;
  runPlayerCommand(player, kCommandLoop, 200, 100);
  EXPECT_NE(movie.loop, loop);
  runPlayerCommand(player, kCommandQualityLow, 200, 100);
  EXPECT_EQ(player.quality().mode(), QualityState::Low);
  EXPECT_TRUE(playerCommandState(player, kCommandQualityLow).checked);
}

// The trace callback gathers every line the movie traces. prepare at (50, 50) runs the movie's
// menu handler, as the "menu shown" line proves. It fills in only the built-in keys the movie set,
// leaving quality unset, and adds the movie's one custom item.
TEST(ScriptContextMenuTest, MovieMenuObjectShapesTheMenu) {
  HeadlessHost host;
  host.setViewSize(100, 100);
  std::string traced;
  PlayerAssemblySettings settings;
  // traced is declared before the assembly, so it outlives the assembly that holds this callback.
  settings.trace = [&traced](std::string_view text) {
    traced += text;
    traced += "\n";
  };
  PlayerAssembly assembly(&host, std::move(settings));
  Player& player = assembly.player();
  std::string bytes = test::slurp(std::string(LUMORA_BINARY_DIR) + "/fixtures/host/context_menu.qmv");
  feedLevel0(player, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_TRUE(player.started());
  ScriptContextMenuSource source(assembly.scripts());
  BuiltInItems builtIn;
  std::vector<CustomMenuItem> custom;
  ASSERT_TRUE(source.prepare(50, 50, builtIn, custom));
  EXPECT_EQ(traced, "menu shown\n");
  EXPECT_EQ(builtIn.zoom, std::optional<bool>(false));
  EXPECT_EQ(builtIn.print, std::optional<bool>(true));
  EXPECT_FALSE(builtIn.quality.has_value());
  ASSERT_EQ(custom.size(), 1u);
  std::vector<CustomMenuItem> accepted = acceptCustomItems(custom);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].caption, "Say hi");
  EXPECT_TRUE(accepted[0].enabled);
  // select takes the source index carried by the accepted item, which points back into custom, and
  // the movie's handler for that item traces the second line.
  source.select(accepted[0].source);
  EXPECT_EQ(traced, "menu shown\nchosen   Say hi  \n");
}

class FileTypesTest : public ::testing::Test {
 protected:
  // Each process gets its own directory, cleared first in case an earlier run left files behind.
  // XDG_DATA_DIRS points at an empty system folder, so registrations already on the machine do not
  // affect the result; TearDown removes both.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumora-filetypes-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "system");
    ::setenv("XDG_DATA_DIRS", (dir / "system").c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(dir);
    ::unsetenv("XDG_DATA_DIRS");
  }
  fs::path dir;
};

// The first registration writes the desktop entry, the MIME package with both globs and the
// default-application line. Exec quotes the path because it contains a space.
TEST_F(FileTypesTest, DesktopEntryAlwaysMimeTypeOnlyWhenNothingIsRegistered) {
  const fs::path data = dir / "data", config = dir / "config";
  FileTypeRegistration first = registerFileTypes("/opt/lumora player/lumora", data, config);
  EXPECT_TRUE(first.desktopEntry);
  EXPECT_TRUE(first.mimeType);
  const std::string desktop = test::slurp(data / "applications" / "lumora.desktop");
  EXPECT_NE(desktop.find("Exec=\"/opt/lumora player/lumora\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=application/x-lumora-movie;"), std::string::npos);
  const std::string package = test::slurp(data / "mime" / "packages" / "lumora.xml");
  EXPECT_NE(package.find("<glob pattern=\"*.qmv\"/>"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.qnt\"/>"), std::string::npos);
  EXPECT_NE(test::slurp(config / "mimeapps.list")
                .find("[Default Applications]\napplication/x-lumora-movie=lumora.desktop\n"),
            std::string::npos);

  // A second start from elsewhere rewrites the command only.
  std::ofstream(data / "mime" / "packages" / "lumora.xml") << "<!-- *.qmv kept -->";
  // The package file now exists and names *.qmv, so the type counts as registered. mimeType is
  // false and the file is left untouched, while the desktop entry is rewritten with the new path.
  FileTypeRegistration second = registerFileTypes("/usr/bin/lumora", data, config);
  EXPECT_TRUE(second.desktopEntry);
  EXPECT_FALSE(second.mimeType);
  EXPECT_NE(test::slurp(data / "applications" / "lumora.desktop").find("Exec=\"/usr/bin/lumora\" %f"),
            std::string::npos);
  EXPECT_EQ(test::slurp(data / "mime" / "packages" / "lumora.xml"), "<!-- *.qmv kept -->");
}

// A system globs2 line gives *.qnt to another type, so only the desktop entry is written; no user
// package or mimeapps.list is created.
TEST_F(FileTypesTest, ASystemRegistrationIsLeftAlone) {
  fs::create_directories(dir / "system" / "mime");
  std::ofstream(dir / "system" / "mime" / "globs2") << "50:application/x-other:*.qnt\n";
  FileTypeRegistration r = registerFileTypes("/usr/bin/lumora", dir / "data", dir / "config");
  EXPECT_TRUE(r.desktopEntry);
  EXPECT_FALSE(r.mimeType);
  EXPECT_FALSE(fs::exists(dir / "data" / "mime" / "packages" / "lumora.xml"));
  EXPECT_FALSE(fs::exists(dir / "config" / "mimeapps.list"));
}

}  // namespace
}  // namespace lumora
