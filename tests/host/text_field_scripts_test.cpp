// The fields of a player report to the TextFieldScripts plugged into them,
// and ask it for their variables; the insert/overwrite state belongs to one
// player's fields. Played in process on the headless host, with a recorder
// plugged in where the assembly plugs the scripts' side.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "core/player/player.h"
#include "host/headless/headless_host.h"
#include "host/headless/input_script.h"
#include "host/movie_feed.h"
#include "host/player_assembly.h"
#include "tests/host/lumora_program.h"
#include "text/text_field.h"
#include "text/text_field_scripts.h"
#include "text/text_fields.h"

namespace lumora {
namespace {

// Logs what the fields report and keeps their variables.
class RecordingScripts final : public TextFieldScripts {
 public:
  void attached(TextFields* fields) override {
    this->fields = fields;
    log.push_back(fields ? "attached" : "detached");
  }
  void fieldMade(TextField& field) override { log.push_back("made " + field.variable); }
  bool bindsVariables(TextField& field) override { return true; }
  std::u16string variableText(TextField& field) override { return variables[field.variable]; }
  void setVariableText(TextField& field, const std::u16string& text) override {
    variables[field.variable] = text;
    log.push_back("set " + field.variable + "=" + encodeUtf8Units(text));
  }
  void variableChanged(TextField& field) override { log.push_back(field.variable + "_changed"); }
  void textChanged(TextField& field) override { log.push_back("onChanged " + field.variable); }
  void scrolled(TextField& field) override { log.push_back("onScroller " + field.variable); }
  void focusGained(Instance& field, Instance* from) override { log.push_back("onSetFocus"); }
  void focusLost(Instance& field, Instance* to) override { log.push_back("onKillFocus"); }

  TextFields* fields = nullptr;
  std::vector<std::string> log;
  std::map<std::string, std::u16string> variables;
};

// The input form (fields bound to "name", "secret" and "notes") on the
// headless host, with the recorder plugged in.
struct FormRig {
  HeadlessHost host;
  PlayerAssembly assembly{&host};
  Player& player = assembly.player();
  RecordingScripts scripts;

  FormRig() {
    assembly.textFields().setScripts(&scripts);
    const std::string bytes = test::slurp(LUMORA_BINARY_DIR "/fixtures/text/input_form.qmv");
    feedLevel0(player, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  ~FormRig() { assembly.textFields().setScripts(nullptr); }

  // Plays `frames` frames, delivering the input lines as a headless run does.
  void play(const std::string& lines, int frames) {
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(parseInputScript(lines, "input", events, error)) << error;
    InputScript input(std::move(events), &host);
    input.deliver(player, 0);
    for (int shown = 1, guard = 0; shown < frames && guard < 1000; ++guard) {
      host.advanceClock();
      player.tick(true);
      if (player.framesAdvancedLastTick() == 0) continue;
      input.deliver(player, shown++);
    }
  }
  std::u16string text(const std::string& variable) {
    for (TextField* f : assembly.textFields().fields())
      if (f->variable == variable) return f->text();
    return u"(none)";
  }
  bool logged(const std::string& entry) const {
    return std::find(scripts.log.begin(), scripts.log.end(), entry) != scripts.log.end();
  }
};

TEST(TextFieldScripts, FieldsReportTypingAndWriteTheirVariables) {
  FormRig rig;
  ASSERT_TRUE(rig.player.started());
  EXPECT_EQ(rig.scripts.fields, &rig.assembly.textFields());
  ASSERT_GE(rig.scripts.log.size(), 4u);
  EXPECT_EQ(rig.scripts.log[0], "attached");
  EXPECT_EQ(std::vector<std::string>(rig.scripts.log.begin() + 1, rig.scripts.log.begin() + 3),
            (std::vector<std::string>{"made name", "made secret"}));
  // The notes field has text of its own, which its variable takes.
  EXPECT_EQ(rig.scripts.variables["notes"], u"Notes wrap when they get longer than the box");

  rig.scripts.log.clear();
  rig.play("0 move 40 20\n0 down\n0 up\n0 char ab\n", 2);
  EXPECT_TRUE(rig.logged("onSetFocus"));
  const std::vector<std::string> typed = {"set name=a", "name_changed", "onChanged name",
                                          "set name=ab", "name_changed", "onChanged name"};
  auto at = std::search(rig.scripts.log.begin(), rig.scripts.log.end(), typed.begin(), typed.end());
  EXPECT_NE(at, rig.scripts.log.end());
  EXPECT_EQ(rig.text("name"), u"ab");

  // A bound field shows what its variable holds as the frame is drawn.
  rig.scripts.variables["secret"] = u"set";
  rig.play("", 2);
  EXPECT_EQ(rig.text("secret"), u"set");
}

TEST(TextFieldScripts, WithoutScriptsFieldsBindNoVariable) {
  FormRig rig;
  rig.assembly.textFields().setScripts(nullptr);
  EXPECT_EQ(rig.scripts.fields, nullptr);
  EXPECT_EQ(rig.scripts.log.back(), "detached");
  const size_t before = rig.scripts.log.size();
  rig.play("0 move 40 20\n0 down\n0 up\n0 char ab\n", 2);
  EXPECT_EQ(rig.text("name"), u"ab");
  EXPECT_EQ(rig.scripts.log.size(), before);
}

// Insert on one player's field leaves another player's fields inserting.
TEST(TextFieldScripts, OverwriteIsThePlayersOwn) {
  FormRig a, b;
  const std::string typing = "0 move 40 20\n0 down\n0 up\n0 char abc\n1 keydown 36\n";
  a.play(typing + "1 keydown 45\n1 char X\n", 3);
  b.play(typing + "1 char X\n", 3);
  EXPECT_TRUE(a.assembly.textFields().overwrite());
  EXPECT_FALSE(b.assembly.textFields().overwrite());
  EXPECT_EQ(a.text("name"), u"Xbc");
  EXPECT_EQ(b.text("name"), u"Xabc");
}

}  // namespace
}  // namespace lumora
