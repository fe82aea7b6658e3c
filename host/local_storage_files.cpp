/*
 * Reads, writes, sizes and deletes files under one base folder, sending every relative path
 * through resolve first. Writes go to a side file that then replaces the target by rename. Usage
 * and deletion count only regular files ending in ".sol".
 */
#include "host/local_storage_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace lumora {

namespace fs = std::filesystem;

namespace {

// A relative XDG_DATA_HOME is ignored, and a missing or relative HOME falls back to /tmp, giving
// /tmp/.local/share/lumora.
fs::path dataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg) / "lumora";
  const char* home = std::getenv("HOME");
  return fs::path(home && home[0] == '/' ? home : "/tmp") / ".local" / "share" / "lumora";
}

bool isSol(const fs::path& p) { return p.extension() == ".sol"; }

}  // namespace

LocalStorageFiles::LocalStorageFiles() : base_(dataFolder()) {}

bool LocalStorageFiles::resolve(const std::string& relative, fs::path& full) const {
  if (relative.empty() || relative[0] == '/' || relative.find('\0') != std::string::npos) return false;
  // Normalizing first lets harmless dots pass while climbs are caught: "a/../../x" becomes
  // base/../x, whose path relative to the base starts with ".." and is refused.
  const fs::path joined = (base_ / relative).lexically_normal();
  const fs::path inside = joined.lexically_relative(base_);
  if (inside.empty() || *inside.begin() == "..") return false;
  // No folder on the way may be a link that leads elsewhere.
  std::error_code ec;
  fs::path walk = base_;
  for (const fs::path& part : inside) {
    walk /= part;
    // Parts that do not exist yet have no link status, so the path of a file about to be written
    // still resolves.
    if (fs::is_symlink(fs::symlink_status(walk, ec))) return false;
  }
  full = joined;
  return true;
}

bool LocalStorageFiles::readFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  fs::path full;
  if (!resolve(path, full)) return false;
  std::ifstream in(full, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  char chunk[16384];
  // Reading stops once maxBytes are held, and the last chunk is cut to fit, so a longer file comes
  // back truncated with true.
  while (bytes.size() < maxBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
    const size_t n = std::min(size_t(in.gcount()), maxBytes - bytes.size());
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return true;
}

bool LocalStorageFiles::writeFile(const std::string& path, std::span<const uint8_t> bytes) {
  fs::path full;
  if (!resolve(path, full)) return false;
  std::error_code ec;
  fs::create_directories(full.parent_path(), ec);
  fs::path temporary = full;
  temporary += "xx";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      out.flush();
      written = bool(out);
    }
  }
  // The stream state and the size on disk must both agree with `bytes`; otherwise the side file is
  // removed and the old file stays.
  if (!written || fs::file_size(temporary, ec) != bytes.size() || ec) {
    fs::remove(temporary, ec);
    return false;
  }
  // rename replaces the old file in one step, so a crash leaves one or the other.
  fs::rename(temporary, full, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

int64_t LocalStorageFiles::folderUsage(const std::string& folder, const std::string& except) {
  fs::path full, left;
  if (!resolve(folder, full)) return 0;
  const bool leaveOut = resolve(except, left);
  std::error_code ec;
  int64_t total = 0;
  // Any error from the iterator ends the walk, and the sum so far is returned.
  for (fs::recursive_directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || !isSol(it->path())) continue;
    if (leaveOut && it->path() == left) continue;
    const auto size = it->file_size(ec);
    if (!ec) total += int64_t(size);
  }
  return total;
}

bool LocalStorageFiles::deleteFolder(const std::string& folder) {
  fs::path full;
  if (!resolve(folder, full)) return false;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && isSol(it->path())) files.push_back(it->path());
  }
  for (const fs::path& file : files) fs::remove(file, ec);
  // True when at least one .sol file was found to remove.
  return !files.empty();
}

}  // namespace lumora
