/*
 * Answers settings-panel requests with one fixed answer. requestPanel queues each request, or
 * under Never answers "" at once. servicePanel settles the queued requests once per tick.
 * privacyDecision keeps a single camera and microphone decision for every domain and queues its
 * question through the same queue.
 */
#include "core/player/panel_stand_in.h"

#include <utility>

namespace lumora {

void PanelStandIn::requestPanel(PanelRequest request) {
  if (answer_ == PanelAnswer::Never) {
    if (request.answered) request.answered("");
    return;
  }
  queue_.push_back(std::move(request));
}

void PanelStandIn::servicePanel() {
  // Requests made while answering wait for the next tick.
  std::deque<PanelRequest> due;
  // Swapping the queue out means requests made by callbacks land in the fresh queue_ and wait for
  // the next tick.
  due.swap(queue_);
  for (PanelRequest& request : due) settle(request);
}

void PanelStandIn::settle(PanelRequest& request) {
  const bool allow = answer_ == PanelAnswer::Allow;
  std::string answer;
  switch (request.mode) {
    case PanelMode::Storage:
      if (allow && settings_) {
        // Rounded up to whole kilobytes; for example, 1025 bytes gives 2.
        const double kilobytes = double((request.requestedBytes + 1023) / 1024);
        settings_->setSetting(request.domain, "klimit", kilobytes, true);
      }
      break;
    case PanelMode::Privacy:
      // Set even when the answer is Decline, so a declined question is not asked again.
      privacy_ = allow ? 3 : 2;
      if (settings_) settings_->setSetting(request.domain, "allow", allow, true);
      answer = allow ? "true" : "";
      break;
    case PanelMode::LegacyDomain: answer = allow ? "allow" : "deny"; break;
    case PanelMode::Settings: answer = "ok"; break;
    case PanelMode::Update: break;
  }
  // Every mode but Update commits the domain's settings, even when nothing was set.
  if (settings_ && request.mode != PanelMode::Update) settings_->commit(request.domain);
  if (request.answered) request.answered(answer);
}

bool PanelStandIn::privacyDecision(const std::string& domain, bool privileged, bool ask) {
  if (privileged) return false;
  // Undecided means muted. The question is queued only once, since privacy_ becomes 1 (pending),
  // which still answers muted. The queued request has no callback.
  if (privacy_ == 0) {
    if (!ask || !mayAsk()) return true;
    privacy_ = 1;
    PanelRequest request;
    request.mode = PanelMode::Privacy;
    request.domain = domain;
    queue_.push_back(std::move(request));
    return true;
  }
  return privacy_ != 3;
}

}  // namespace lumora
