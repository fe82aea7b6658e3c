#pragma once
// The administrator file "mms.cfg": what the machine's administrator locks
// down for every movie. It lives in /etc/lumora, or in the folder named by
// LUMORA_SYSCONFDIR. Keys may stand anywhere in the text; a later
// occurrence overrides an earlier one.
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

struct AdministratorSettings {
  bool avHardwareDisable = false;
  bool localFileReadDisable = false;
  bool autoUpdateDisable = false;
  int autoUpdateInterval = -1;
  std::optional<std::string> autoUpdateVersionUrl;
  int localStorageLimit = 0;      // 0-5
  int legacyDomainMatching = -1;  // -1 not set, 0 deny, 1 allow
  bool windowlessDisable = false;
};

AdministratorSettings parseAdministratorFile(std::string_view text);

// "$LUMORA_SYSCONFDIR/mms.cfg", else "/etc/lumora/mms.cfg".
std::string administratorFilePath();

// The settings of the file; defaults when there is none. The file is read
// up to maxBytes.
AdministratorSettings readAdministratorFile(size_t maxBytes = size_t(1) << 20);

}  // namespace lumora
