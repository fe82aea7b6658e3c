#pragma once
// Settles the settings panel's questions without a panel until the player
// has one: each request is answered at the next tick with a fixed answer.
// Allow grants a storage request by storing the requested limit, as the
// panel would; Decline gives no answer; Never means nobody can be asked,
// so no question is queued at all.
#include <deque>

#include "core/player/panel_manager.h"
#include "core/player/settings_store.h"

namespace lumora {

enum class PanelAnswer { Allow, Decline, Never };

class PanelStandIn final : public PanelManager {
 public:
  explicit PanelStandIn(PanelAnswer answer, SettingsStore* settings = nullptr)
      : answer_(answer), settings_(settings) {}
  void setSettings(SettingsStore* settings) { settings_ = settings; }

  bool mayAsk() const override { return answer_ != PanelAnswer::Never; }
  void requestPanel(PanelRequest request) override;
  void servicePanel() override;
  bool privacyDecision(const std::string& domain, bool privileged, bool ask) override;

 private:
  void settle(PanelRequest& request);

  PanelAnswer answer_;
  SettingsStore* settings_;
  std::deque<PanelRequest> queue_;
  int privacy_ = 0;  // 0 not decided, 1 pending, 2 denied, 3 allowed
};

}  // namespace lumora
