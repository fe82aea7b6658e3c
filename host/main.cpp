// Program entry of the lumora executable.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/file_types.h"
#include "host/gtk/window_run.h"
#include "host/headless/headless_run.h"
#include "host/make_projector.h"
#include "host/projector_file.h"
#include "text/device_fonts.h"

namespace {

using namespace lumora;

int reportStatus(int status, const std::string& reason) {
  if (status != kExitDone && !reason.empty()) std::fprintf(stderr, "lumora: %s\n", reason.c_str());
  return status;
}

// Without a movie argument the movie appended to this executable plays.
int runHeadlessProjector(CommandLine& line) {
  const std::string self = selfExecutablePath();
  const AppendedMovie appended = findAppendedMovie(self);
  if (appended.kind == AppendedMovie::NoTrailer) {
    std::fprintf(stderr, "lumora: no movie given\n%s", usageText());
    return kExitUsage;
  }
  if (appended.kind == AppendedMovie::Damaged) {
    std::fprintf(stderr, "lumora: the appended movie is damaged; the stage stays empty\n");
    return kExitDone;
  }
  std::vector<uint8_t> bytes;
  readAppendedMovie(self, appended, bytes);
  line.moviePath = self;
  std::string reason;
  auto write = [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); };
  int status = playMovieBytes(line, bytes.data(), bytes.size(), write, reason, write);
  std::fflush(stdout);
  return reportStatus(status, reason);
}

int runProgram(int argc, char** argv, bool& windowShown) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "lumora: %s\n%s", error.c_str(), usageText());
    return kExitUsage;
  }
  if (line.help) {
    std::fputs(helpText(), stdout);
    return kExitDone;
  }
  if (line.version) {
    std::fputs(versionText().c_str(), stdout);
    return kExitDone;
  }
  if (line.registerFileTypes) {
    const FileTypeRegistration done = registerFileTypes();
    if (!done.desktopEntry) return reportStatus(kExitUsage, "cannot write the desktop entry under " + xdgDataHome());
    std::printf("lumora: registered as a player of .qmv and .qnt files%s\n",
                done.mimeType ? "" : " (another program keeps them as its default)");
    return kExitDone;
  }
  if (!line.projectorMovie.empty()) {
    std::string reason;
    return reportStatus(makeProjectorFromFile(line.projectorMovie, line.projectorOut, reason), reason);
  }
  for (const std::string& option : line.ignored) {
    std::fprintf(stderr, "lumora: %s is not supported by this build yet; ignored\n",
                 option.c_str());
  }
  if (!line.headless) {
    // A window that cannot open is an error: playing headless instead would
    // write nothing and look like success.
    bool noDisplay = false;
    int status = runWindow(line, noDisplay);
    windowShown = !noDisplay;
    if (!noDisplay) return status;
    const char* display = std::getenv("DISPLAY");
    return reportStatus(kExitUsage, std::string("cannot open the display") +
                                        (display && *display ? std::string(" ") + display : "") +
                                        " (--headless plays without one)");
  }
  if (line.movie.empty()) return runHeadlessProjector(line);
  std::string reason;
  return reportStatus(runHeadless(line, stdout, reason), reason);
}

}  // namespace

// Memory the system refuses outside the scripts (which stop on their own)
// ends the run with a status and a line, not with the runtime's abort.
int main(int argc, char** argv) {
  int status = kExitMovie;
  bool windowShown = false;
  try {
    status = runProgram(argc, argv, windowShown);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "lumora: out of memory\n");
  }
  // The window's toolkit shares fontconfig and keeps using it until the
  // process ends; a headless run is its only user.
  if (!windowShown) releaseSystemFontLibrary();
  return status;
}
