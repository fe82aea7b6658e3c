#pragma once
// The player's data folder on disk: "$XDG_DATA_HOME/lumora", or
// "~/.local/share/lumora" when XDG_DATA_HOME is unset or not absolute.
// Every path is taken relative to it, and one that would lead outside it
// (an absolute path, a ".." that climbs, a folder that is a link) is
// refused.
#include <filesystem>
#include <string>

#include "core/player/local_storage_port.h"

namespace lumora {

class LocalStorageFiles final : public LocalStoragePort {
 public:
  // The folder from the environment.
  LocalStorageFiles();
  explicit LocalStorageFiles(std::filesystem::path base) : base_(std::move(base)) {}

  const std::filesystem::path& base() const { return base_; }

  bool readFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) override;
  bool writeFile(const std::string& path, std::span<const uint8_t> bytes) override;
  int64_t folderUsage(const std::string& folder, const std::string& except) override;
  bool deleteFolder(const std::string& folder) override;

 private:
  // The full path of a relative one; false when it leaves the folder.
  bool resolve(const std::string& relative, std::filesystem::path& full) const;

  std::filesystem::path base_;
};

}  // namespace lumora
