// The stand-in for the settings panel: questions are settled at the next
// tick with the fixed answer, a granted storage question stores the
// requested limit in kilobytes (rounded up), and with nobody to ask no
// question is queued.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/player/panel_stand_in.h"

namespace lumora {
namespace {

struct MemorySettings final : SettingsStore {
  SettingValue getSetting(const std::string& domain, const std::string& name) override {
    return values[domain + "/" + name];
  }
  void setSetting(const std::string& domain, const std::string& name, const SettingValue& value, bool) override {
    values[domain + "/" + name] = value;
  }
  std::map<std::string, SettingValue> values;
};

struct Case {
  const char* name;
  PanelAnswer answer;
  PanelMode mode;
  std::vector<std::string> heard;  // after the next tick
  SettingValue klimit;
};

TEST(PanelStandInTest, SettlesEachModeAtTheNextTick) {
  const Case cases[] = {
      {"storage_allowed", PanelAnswer::Allow, PanelMode::Storage, {""}, 147.0},
      {"storage_declined", PanelAnswer::Decline, PanelMode::Storage, {""}, {}},
      {"storage_never_asked", PanelAnswer::Never, PanelMode::Storage, {""}, {}},
      {"legacy_allowed", PanelAnswer::Allow, PanelMode::LegacyDomain, {"allow"}, {}},
      {"legacy_declined", PanelAnswer::Decline, PanelMode::LegacyDomain, {"deny"}, {}},
  };
  for (const Case& c : cases) {
    MemorySettings settings;
    PanelStandIn panels(c.answer, &settings);
    EXPECT_EQ(panels.mayAsk(), c.answer != PanelAnswer::Never) << c.name;
    std::vector<std::string> heard;
    PanelRequest request;
    request.mode = c.mode;
    request.domain = "a.example";
    request.requestedBytes = 150000;  // 146.5 KB
    request.answered = [&](std::string_view answer) { heard.emplace_back(answer); };
    panels.requestPanel(std::move(request));
    // Nobody to ask: the answer (none) comes at once; otherwise at the tick.
    EXPECT_EQ(heard.size(), c.answer == PanelAnswer::Never ? 1u : 0u) << c.name;
    panels.servicePanel();
    EXPECT_EQ(heard, c.heard) << c.name;
    EXPECT_EQ(settings.values["a.example/klimit"], c.klimit) << c.name;
  }
}

TEST(PanelStandInTest, PrivacyIsAskedOnceAndThenKept) {
  PanelStandIn panels(PanelAnswer::Allow);
  EXPECT_FALSE(panels.privacyDecision("a.example", true, false));  // privileged movies are never muted
  EXPECT_TRUE(panels.privacyDecision("a.example", false, false));  // not asked: muted
  EXPECT_TRUE(panels.privacyDecision("a.example", false, true));   // asked: muted until answered
  panels.servicePanel();
  EXPECT_FALSE(panels.privacyDecision("a.example", false, false));
}

}  // namespace
}  // namespace lumora
