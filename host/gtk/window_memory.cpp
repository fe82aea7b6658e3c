/*
 * Moves WindowMemory's fields to and from the [Window] group of a GLib key file. load replaces a
 * field only when its key is present and valid, so defaults survive a missing or damaged file.
 * save first reloads the existing file so other groups and comments remain, then writes the fields
 * over it, creating the directory if needed. addRecent keeps the recent list free of duplicates,
 * newest first and at most kRecentCount long.
 */
#include "host/gtk/window_memory.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>

namespace lumora {

namespace {

constexpr const char* kGroup = "Window";

}  // namespace

std::string WindowMemory::pathUnder(const std::string& configHome) {
  return (std::filesystem::path(configHome) / "lumora" / "lumora.conf").string();
}

void WindowMemory::load(const std::string& path) {
  GKeyFile* file = g_key_file_new();
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
    GError* error = nullptr;
    const gint w = g_key_file_get_integer(file, kGroup, "width", &error);
    // Height is read only when width was read without error, so a bad width leaves both unchanged.
    const gint h = error ? 0 : g_key_file_get_integer(file, kGroup, "height", &error);
    // Both values must lie in 1 to 32767. For example, width 800 with height 0 keeps the old size.
    if (!error && w > 0 && h > 0 && w <= 32767 && h <= 32767) {
      width = w;
      height = h;
    }
    g_clear_error(&error);
    const gboolean all = g_key_file_get_boolean(file, kGroup, "show-all", &error);
    if (!error) showAll = all;
    g_clear_error(&error);
    // The comparison is exact, so "low" or any other text leaves the quality unchanged.
    if (gchar* q = g_key_file_get_string(file, kGroup, "quality", nullptr)) {
      const std::string text = q;
      if (text == "LOW" || text == "MEDIUM" || text == "HIGH") quality = text;
      g_free(q);
    }
    gsize count = 0;
    if (gchar** list = g_key_file_get_string_list(file, kGroup, "recent", &count, nullptr)) {
      recent.clear();
      // Empty entries are skipped, and no more than kRecentCount are taken.
      for (gsize i = 0; i < count && recent.size() < kRecentCount; ++i) {
        if (list[i][0]) recent.emplace_back(list[i]);
      }
      g_strfreev(list);
    }
  }
  g_key_file_free(file);
}

bool WindowMemory::save(const std::string& path) const {
  GKeyFile* file = g_key_file_new();
  // What others keep in the file stays.
  g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  // A size of 0 writes no keys, so a size saved earlier stays in the file.
  if (width > 0 && height > 0) {
    g_key_file_set_integer(file, kGroup, "width", width);
    g_key_file_set_integer(file, kGroup, "height", height);
  }
  g_key_file_set_boolean(file, kGroup, "show-all", showAll);
  if (!quality.empty()) g_key_file_set_string(file, kGroup, "quality", quality.c_str());
  std::vector<const gchar*> list;
  for (const std::string& r : recent) list.push_back(r.c_str());
  // The list replaces any "recent" key the loaded file had, even when the list is empty.
  g_key_file_set_string_list(file, kGroup, "recent", list.data(), list.size());
  std::error_code ignored;
  // A failure here is not reported itself; it shows up when saving then fails.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const bool saved = g_key_file_save_to_file(file, path.c_str(), nullptr);
  g_key_file_free(file);
  return saved;
}

void WindowMemory::addRecent(const std::string& location) {
  // An existing copy is removed before the front insert. For example, [a, b, c] with b added
  // becomes [b, a, c].
  recent.erase(std::remove(recent.begin(), recent.end(), location), recent.end());
  recent.insert(recent.begin(), location);
  if (recent.size() > kRecentCount) recent.resize(kRecentCount);
}

}  // namespace lumora
