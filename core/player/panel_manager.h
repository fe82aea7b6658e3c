#pragma once
// The questions the player puts to the user in its settings panel: the
// panel on a tab (mode 0), more local storage for a domain (1), camera and
// microphone access (2), the update notice (3) and the legacy cross-domain
// question (5). Requests queue and are shown one at a time; servicePanel
// runs every tick. Whoever asked hears the answer through the request's
// callback: a string ("allow", "deny", "always_allow", ...) or "" when the
// user gave none.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumora {

enum class PanelMode : int { Settings = 0, Storage = 1, Privacy = 2, Update = 3, LegacyDomain = 5 };

struct PanelRequest {
  PanelMode mode = PanelMode::Settings;
  std::string domain;  // of the movie that asked
  int tab = -1;        // mode 0
  int32_t flushId = 0;          // mode 1
  int64_t requestedBytes = 0;   // mode 1
  std::string accessorDomain;   // mode 5
  std::string providerDomain;   // mode 5
  std::function<void(std::string_view answer)> answered;
};

class PanelManager {
 public:
  virtual ~PanelManager() = default;
  // Whether a question can reach the user at all.
  virtual bool mayAsk() const { return false; }
  virtual void requestPanel(PanelRequest request) {
    if (request.answered) request.answered("");
  }
  virtual void servicePanel() {}
  // Whether a movie of `domain` must stay muted for cameras and
  // microphones; `ask` queues the question when it is undecided.
  virtual bool privacyDecision(const std::string& domain, bool privileged, bool ask) { return !privileged; }
};

}  // namespace lumora
