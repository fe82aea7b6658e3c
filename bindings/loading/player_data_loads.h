#pragma once
// The player's side of the data natives: requests queued as data-object
// loads whose owner calls the object's onData with the text (or with
// nothing when the load failed), in the security domain and version of the
// code that asked. Owners still held by loads when the scripts go are cut
// loose, so a late answer reaches nothing.
#include <memory>
#include <vector>

#include "bindings/loading/data_load_service.h"

namespace lumora {

class Player;
class ScriptDataOwner;

class PlayerDataLoads final : public DataLoadService {
 public:
  explicit PlayerDataLoads(Player& player) : player_(player) {}
  ~PlayerDataLoads() override;
  PlayerDataLoads(const PlayerDataLoads&) = delete;
  PlayerDataLoads& operator=(const PlayerDataLoads&) = delete;

  bool requestData(ScriptRuntime& rt, MovieClip* caller, const DataRequest& request) override;

 private:
  Player& player_;
  std::vector<std::weak_ptr<ScriptDataOwner>> owners_;
};

}  // namespace lumora
