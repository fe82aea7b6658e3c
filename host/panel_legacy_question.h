/*
 * Answers the security manager's legacy cross-domain question, either from stored settings or by
 * queuing a panel request whose callback decodes the panel's text answer and passes it on.
 */
#pragma once
// The legacy cross-domain question put through the settings panel (mode
// 5). A remembered answer (crossdomainAlways) settles it without the
// panel; an answer starting "always_" is remembered.
#include <string>
#include <string_view>

#include "core/player/panel_manager.h"
#include "core/player/settings_store.h"
#include "net/security_manager.h"

namespace lumora {

class PanelLegacyQuestion final : public LegacyQuestion {
 public:
  // settings_ refers to the owner's pointer itself rather than a copy, so once the owner nulls
  // that pointer the stored settings are skipped.
  PanelLegacyQuestion(PanelManager& panels, SettingsStore*& settings) : panels_(panels), settings_(settings) {}

  void ask(const std::string& requester, const std::string& target, std::function<void(bool)> answer) override {
    if (settings_ && settingFlag(settings_->getSetting("", "crossdomainAlways")))
      return answer(settingFlag(settings_->getSetting("", "crossdomainAllow")));
    PanelRequest request;
    request.mode = PanelMode::LegacyDomain;
    request.domain = requester;
    request.accessorDomain = requester;
    request.providerDomain = target;
    // The callback captures this, so the question object must outlive any panel request it has
    // queued.
    request.answered = [this, answer = std::move(answer)](std::string_view text) {
      constexpr std::string_view kAlways = "always_";
      // "always_allow" gives allowed and remembered, while any text other than "allow" after the
      // prefix, such as "deny", gives false.
      const bool always = text.substr(0, kAlways.size()) == kAlways;
      if (always) text.remove_prefix(kAlways.size());
      const bool allowed = text == "allow";
      if (always && settings_) {
        settings_->setSetting("", "crossdomainAlways", true, true);
        settings_->setSetting("", "crossdomainAllow", allowed, true);
      }
      answer(allowed);
    };
    panels_.requestPanel(std::move(request));
  }

 private:
  PanelManager& panels_;
  SettingsStore*& settings_;
};

}  // namespace lumora
