#pragma once
// The player's side of placing and removing instances: script objects,
// sprite timelines, clip events at placement, unload handling.
#include "core/stage/instance_lifecycle.h"

namespace lumora {

class Player;

class PlayerInstanceSetup : public InstanceLifecycle {
 public:
  explicit PlayerInstanceSetup(Player& player) : player_(player) {}

  void requestQuit() override;
  void instanceLimitReached() override;
  void setUp(Instance& instance, const PlaceRecord& record, bool rebuilding) override;
  void activate(Instance& instance) override;
  bool unload(Instance& instance) override;
  void release(Instance& instance) override;
  void depthChanged(Instance& instance) override;

 private:
  void setUpSprite(Instance& instance, const PlaceRecord& record, bool rebuilding);

  Player& player_;
};

}  // namespace lumora
