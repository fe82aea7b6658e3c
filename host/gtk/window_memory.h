#pragma once
// What the window remembers from one run to the next, in the key file
// $XDG_CONFIG_HOME/lumora/lumora.conf (group [Window]): its size, the
// stage's scale mode, the quality, and the movies opened last for File >
// Recent Files. Other groups of the file are kept as they are.
#include <string>
#include <vector>

namespace lumora {

struct WindowMemory {
  static constexpr size_t kRecentCount = 8;

  int width = 0;   // 0: not remembered
  int height = 0;
  bool showAll = true;  // false: 100%
  std::string quality;  // LOW, MEDIUM or HIGH; empty: not remembered
  std::vector<std::string> recent;  // newest first

  // The file under `configHome`; missing or unreadable values stay as they
  // are.
  static std::string pathUnder(const std::string& configHome);
  void load(const std::string& path);
  // False when the file cannot be written.
  bool save(const std::string& path) const;
  void addRecent(const std::string& location);
};

}  // namespace lumora
