#pragma once
// The commands a movie sends the player with getURL("QXCommand:WORD", ARG).
// The word is compared ASCII case-insensitively; a boolean argument is true
// when it converts to a non-zero number or reads "true" or "yes" in any
// letter case, and false otherwise.
#include <string>

namespace lumora {

// What a host does for the commands; a headless run does only quit.
class HostCommandTarget {
 public:
  virtual ~HostCommandTarget() = default;
  virtual void quitCommand() {}
  virtual void setFullScreen(bool on) {}
  virtual void allowScale(bool on) {}
  virtual void showMenu(bool on) {}
  virtual void trapAllKeys(bool on) {}
  // The folder exec starts programs from ("" refuses every program).
  virtual std::string execFolder() { return {}; }
};

bool hostCommandBoolean(const char* argument);

// Only ASCII letters, digits, "." and "_": no separators, no blanks, no
// way out of the folder.
bool isExecProgramName(const char* name);

// The folder "qxcommand" beside the executable at `executablePath`.
std::string execFolderBeside(const std::string& executablePath);

// Starts folder/name with no arguments and the folder as working directory,
// through an argument vector, never a shell. False when the name is
// refused or the program cannot be started; nobody is told.
bool startExecProgram(const std::string& folder, const char* name);

// Carries out one host command; false for a word that is no command.
bool runHostCommand(HostCommandTarget& target, const char* command, const char* argument);

}  // namespace lumora
