/*
 * Carries out host commands. runHostCommand matches the command word and calls the target's method
 * for it, passing arguments through hostCommandBoolean. For exec, startExecProgram checks the name
 * and the file, spawns the program with a cleared signal mask and leaves a detached thread to reap
 * it.
 */
#include "host/host_commands.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/ascii_text.h"

namespace lumora {

namespace {

// The number an argument converts to, as a script converts a string:
// surrounding blanks allowed, nothing else after the number.
bool nonZeroNumber(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  if (!*text) return false;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  // value == value is false only for NaN, so "nan" reads as false; " 1 " is true, while "1x" and
  // "0" are false.
  return *end == 0 && value != 0 && value == value;
}

extern "C" char** environ;

}  // namespace

// Null is false; "TRUE", "Yes" and "2.5" are true, and "no" and "" are false.
bool hostCommandBoolean(const char* argument) {
  if (!argument) return false;
  return equalsIgnoringCase(argument, "true") || equalsIgnoringCase(argument, "yes") ||
         nonZeroNumber(argument);
}

bool isExecProgramName(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  // "." and ".." are made of allowed characters but name folders.
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

std::string execFolderBeside(const std::string& executablePath) {
  if (executablePath.empty()) return {};
  // An empty path yields "", which startExecProgram refuses.
  return (std::filesystem::path(executablePath).parent_path() / "qxcommand").string();
}

bool startExecProgram(const std::string& folder, const char* name) {
  if (folder.empty() || !isExecProgramName(name)) return false;
  const std::string program = folder + "/" + name;
  struct stat st {};
  // A missing file, a folder or anything else that is not a regular file is refused before
  // spawning.
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  // The child starts inside the folder; a failure here carries through `ok` and skips the spawn.
  bool ok = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  // A headless run holds its stop signals blocked; the program gets them.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // The empty set together with POSIX_SPAWN_SETSIGMASK starts the child with no blocked signals.
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  ok = ok && ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ) == 0;
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (!ok) return false;
  // Nobody waits for the program; a watcher collects its status so that it
  // leaves no zombie behind.
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool runHostCommand(HostCommandTarget& target, const char* command, const char* argument) {
  if (!command) return false;
  // A missing argument reads as "", so booleans become false and exec refuses it.
  if (!argument) argument = "";
  if (equalsIgnoringCase(command, "quit")) {
    target.quitCommand();
  } else if (equalsIgnoringCase(command, "fullscreen")) {
    target.setFullScreen(hostCommandBoolean(argument));
  } else if (equalsIgnoringCase(command, "allowscale")) {
    target.allowScale(hostCommandBoolean(argument));
  } else if (equalsIgnoringCase(command, "showmenu")) {
    target.showMenu(hostCommandBoolean(argument));
  } else if (equalsIgnoringCase(command, "trapallkeys")) {
    target.trapAllKeys(hostCommandBoolean(argument));
  } else if (equalsIgnoringCase(command, "exec")) {
    // The result of exec is dropped: the command counts as carried out even when nothing started.
    startExecProgram(target.execFolder(), argument);
  } else {
    return false;
  }
  return true;
}

}  // namespace lumora
