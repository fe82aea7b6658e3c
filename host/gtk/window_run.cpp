/*
 * Runs one projector window on GTK's main loop and returns its exit status.
 */
#include "host/gtk/window_run.h"

#include <gtk/gtk.h>

#include "host/gtk/projector_window.h"

namespace lumora {

int runWindow(const CommandLine& line, bool& noDisplay) {
  noDisplay = false;
  int argc = 0;
  char** argv = nullptr;
  // GTK gets no arguments, and a failed start sets noDisplay instead of returning an error status.
  if (!gtk_init_check(&argc, &argv)) {
    noDisplay = true;
    return kExitDone;
  }
  ProjectorWindow window(line);
  if (!window.create()) return kExitDone;
  window.start();
  if (window.running()) gtk_main();
  return window.exitStatus();
}

}  // namespace lumora
