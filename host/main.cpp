// Program entry of the lumora executable.
#include <cstdio>
#include <string>

#include "host/command_line.h"
#include "host/headless/headless_run.h"

int main(int argc, char** argv) {
  using namespace lumora;
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "lumora: %s\n%s", error.c_str(), usageText());
    return kExitUsage;
  }
  for (const std::string& option : line.ignored) {
    std::fprintf(stderr, "lumora: %s is not supported by this build yet; ignored\n",
                 option.c_str());
  }
  if (!line.headless) {
    std::fprintf(stderr, "lumora: this build has no window yet; playing headless\n");
  }
  std::string reason;
  int status = runHeadless(line, stdout, reason);
  if (status != kExitDone) std::fprintf(stderr, "lumora: %s\n", reason.c_str());
  return status;
}
