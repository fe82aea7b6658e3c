/*
 * Registers lumora with a freedesktop-style desktop under the user's data and config folders.
 * registerFileTypes always writes the .desktop entry first. Only when movieExtensionsRegistered
 * finds no existing mention of the movie globs does it go on to write a shared-mime-info package,
 * add the player as the type's default in mimeapps.list and run update-mime-database. File reads
 * treat a missing file as empty text, and writes create missing parent folders.
 */
#include "host/file_types.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/projector_file.h"

extern "C" char** environ;

namespace lumora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDesktopName = "lumora.desktop";
constexpr const char* kMimePackage = "lumora.xml";

// A variable set to an empty string counts as unset; with no usable HOME the path falls under
// /tmp.
std::string envOr(const char* name, const char* homeRelative) {
  const char* value = std::getenv(name);
  if (value && *value) return value;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/" + homeRelative;
}

// A file that is missing or unreadable yields an empty string, which callers treat as "no
// mention".
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A plain substring search, so any occurrence of a glob in the file counts, whatever the
// surrounding context.
bool mentionsMovieGlobs(const std::string& text) {
  return text.find("*.qmv") != std::string::npos || text.find("*.qnt") != std::string::npos;
}

// A path as the Exec key quotes it.
std::string quotedForExec(const std::string& path) {
  // Escapes the characters that stay special inside double quotes: a path like /opt/a"b becomes
  // "/opt/a\"b".
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool writeFile(const fs::path& path, const std::string& text) {
  std::error_code error;
  // A folder that cannot be created is not reported here; opening the file then fails and the
  // flush result turns false.
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out.flush());
}

// The desktop's mime cache learns the new type; a missing tool is no
// failure, the package file is what counts. The command line waits for it,
// so a registration is whole when the program returns; the window leaves
// it to a reaper thread rather than freeze.
void updateMimeDatabase(const std::string& mimeFolder, bool wait) {
  char* const argv[] = {const_cast<char*>("update-mime-database"),
                        const_cast<char*>(mimeFolder.c_str()), nullptr};
  pid_t child = 0;
  // If the tool cannot be started, the function returns without waiting or reporting.
  if (::posix_spawnp(&child, "update-mime-database", nullptr, nullptr, argv, environ) != 0) return;
  auto reap = [child] {
    int status = 0;
    // Retries the wait when a signal interrupts it, so the child is always reaped rather than left
    // as a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  };
  if (wait) {
    reap();
  } else {
    std::thread(reap).detach();
  }
}

}  // namespace

std::string xdgDataHome() { return envOr("XDG_DATA_HOME", ".local/share"); }
std::string xdgConfigHome() { return envOr("XDG_CONFIG_HOME", ".config"); }

bool movieExtensionsRegistered(const std::string& dataHome) {
  std::vector<fs::path> roots{dataHome};
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An unset or empty XDG_DATA_DIRS falls back to the usual system data folders; empty list
  // entries are skipped.
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::stringstream split(list);
  for (std::string dir; std::getline(split, dir, ':');) {
    if (!dir.empty()) roots.push_back(dir);
  }
  std::error_code error;
  for (const fs::path& root : roots) {
    if (mentionsMovieGlobs(slurp(root / "mime" / "globs2"))) return true;
    // With the error code overload, a missing packages folder simply yields no entries and the
    // search moves on.
    for (const auto& entry : fs::directory_iterator(root / "mime" / "packages", error)) {
      if (entry.path().extension() == ".xml" && mentionsMovieGlobs(slurp(entry.path()))) return true;
    }
  }
  return false;
}

FileTypeRegistration registerFileTypes(const std::string& executable, const std::string& dataHome,
                                       const std::string& configHome, bool waitForCache) {
  FileTypeRegistration done;
  // With no executable path nothing is written and both flags stay false.
  if (executable.empty()) return done;
  const fs::path data(dataHome);
  const std::string desktop =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Quorvane Lumora Player 7\n"
      "Comment=Play QMV movies\n"
      "Exec=" + quotedForExec(executable) + " %f\n"
      "Icon=lumora\n"
      "Terminal=false\n"
      "Categories=AudioVideo;Player;\n"
      "MimeType=" + kMovieMimeType + ";\n";
  done.desktopEntry = writeFile(data / "applications" / kDesktopName, desktop);
  // An existing registration of either extension leaves the mime files and mimeapps.list
  // untouched; only the desktop entry is refreshed.
  if (movieExtensionsRegistered(dataHome)) return done;

  const std::string package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + std::string(kMovieMimeType) + "\">\n"
      "    <comment>Lumora movie</comment>\n"
      "    <glob pattern=\"*.qmv\"/>\n"
      "    <glob pattern=\"*.qnt\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  done.mimeType = writeFile(data / "mime" / "packages" / kMimePackage, package);
  if (!done.mimeType) return done;
  // This player becomes the type's default unless the user chose one.
  const fs::path apps = fs::path(configHome) / "mimeapps.list";
  std::string list = slurp(apps);
  // Any existing line for the type, in any section, counts as the user's choice and is kept.
  if (list.find(std::string(kMovieMimeType) + "=") == std::string::npos) {
    const std::string line = std::string(kMovieMimeType) + "=" + kDesktopName + "\n";
    const size_t section = list.find("[Default Applications]\n");
    if (section == std::string::npos) {
      if (!list.empty() && list.back() != '\n') list += '\n';
      list += "[Default Applications]\n" + line;
    } else {
      // Inserted right after the section header, so it becomes that section's first entry.
      list.insert(section + std::string("[Default Applications]\n").size(), line);
    }
    writeFile(apps, list);
  }
  updateMimeDatabase((data / "mime").string(), waitForCache);
  return done;
}

FileTypeRegistration registerFileTypes(bool waitForCache) {
  return registerFileTypes(selfExecutablePath(), xdgDataHome(), xdgConfigHome(), waitForCache);
}

}  // namespace lumora
