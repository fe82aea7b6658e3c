#pragma once
// The user's player settings kept as the player's own shared objects, in
// the folder no domain can name ("/support/lumoraplayer/sys"): the global
// object "settings" (which also lists in data.domains every domain that
// stored a setting) and one "<domain>/settings" per domain. Each object is
// opened once and kept for the life of the player.
//
// Reading a setting first stores its default without overriding, so a
// stored value always wins; an "allow" that was not to be remembered
// ("always" false) lasts one run.
#include <map>
#include <set>
#include <string>

#include "core/player/settings_store.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;
class SharedObjects;

class StoredSettings final : public SettingsStore {
 public:
  StoredSettings(ScriptRuntime& rt, SharedObjects& objects) : rt_(rt), objects_(objects) {}
  ~StoredSettings() override;
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  SettingValue getSetting(const std::string& domain, const std::string& name) override;
  void setSetting(const std::string& domain, const std::string& name, const SettingValue& value,
                  bool override) override;
  void commit(const std::string& domain) override;

 private:
  ScriptObject* objectFor(const std::string& domain);
  ScriptObject* dataOf(const std::string& domain);
  void firstUse(const std::string& domain);
  void store(const std::string& domain, const std::string& name, const SettingValue& value, bool override);

  ScriptRuntime& rt_;
  SharedObjects& objects_;
  std::map<std::string, ScriptObject*> opened_;  // held
  std::set<std::string> seenThisRun_;
};

}  // namespace lumora
