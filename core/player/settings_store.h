#pragma once
// The user's player settings: global ones (domain "") and one set per
// domain, kept between runs. Part of what the settings panel and the
// storage limit of shared objects read.
#include <string>
#include <variant>

namespace lumora {

// Nothing (the setting is unset), a flag, a number or a text.
using SettingValue = std::variant<std::monostate, bool, double, std::string>;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored value, or the setting's default.
  virtual SettingValue getSetting(const std::string& domain, const std::string& name) { return {}; }
  // Stores the value when `override` is set or nothing is stored yet.
  virtual void setSetting(const std::string& domain, const std::string& name, const SettingValue& value,
                          bool override) {}
  // Writes the global settings and the domain's.
  virtual void commit(const std::string& domain) {}
};

// A number setting as an integer, or `otherwise` when it is not a number.
inline double settingNumber(const SettingValue& v, double otherwise) {
  return std::holds_alternative<double>(v) ? std::get<double>(v) : otherwise;
}
inline bool settingFlag(const SettingValue& v) { return std::holds_alternative<bool>(v) && std::get<bool>(v); }

}  // namespace lumora
