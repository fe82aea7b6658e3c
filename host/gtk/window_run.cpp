#include "host/gtk/window_run.h"

namespace lumora {

int runWindow(const CommandLine& line, bool& noDisplay) {
  noDisplay = true;
  return kExitDone;
}

}  // namespace lumora
