#pragma once
// Registering the player with the desktop: a .desktop entry that opens
// movies with this executable, always written so that it names the
// executable that ran last; and a shared-mime-info type for ".qmv" and
// ".qnt" with this player as its default application, written only when
// nothing registers those extensions yet.
#include <string>

namespace lumora {

constexpr const char* kMovieMimeType = "application/x-lumora-movie";

struct FileTypeRegistration {
  bool desktopEntry = false;  // written
  bool mimeType = false;      // written (nothing was registered)
};

// $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config.
std::string xdgDataHome();
std::string xdgConfigHome();

// Whether any mime database under `dataHome` or the system data folders
// ($XDG_DATA_DIRS) already knows ".qmv" or ".qnt".
bool movieExtensionsRegistered(const std::string& dataHome);

// waitForCache: return only once the desktop's mime cache is rebuilt.
FileTypeRegistration registerFileTypes(const std::string& executable, const std::string& dataHome,
                                       const std::string& configHome, bool waitForCache = true);

// For this executable under the user's folders.
FileTypeRegistration registerFileTypes(bool waitForCache = true);

}  // namespace lumora
