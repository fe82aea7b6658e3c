#pragma once
// Where local shared objects and the player's stored settings live: files
// named by paths relative to the player's data folder (folders separated
// by "/"). The part that implements it keeps every path inside that
// folder. Unplugged, nothing is stored and nothing is found.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

class LocalStoragePort {
 public:
  virtual ~LocalStoragePort() = default;

  // The file's bytes, up to maxBytes; false when there is no such file.
  virtual bool readFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) { return false; }
  // Makes the folders, writes the path with "xx" appended and renames that
  // into place. False, with the old file left as it was, when the write
  // failed or came out short.
  virtual bool writeFile(const std::string& path, std::span<const uint8_t> bytes) { return false; }
  // The bytes of the ".sol" files under a folder, leaving `except` out.
  virtual int64_t folderUsage(const std::string& folder, const std::string& except) { return 0; }
  // Deletes the ".sol" files under a folder; false when there was none.
  virtual bool deleteFolder(const std::string& folder) { return false; }
};

}  // namespace lumora
