#pragma once
// The player's own texts: the window title, the file filters of its
// dialogs, the slow-script question and the About text.
namespace lumora {

enum HostStringId : int {
  kStringWindowTitle = 2,
  kStringOpenFilter = 3,
  kStringProjectorFilter = 4,
  kStringSlowScript = 104,
  kStringSlowScriptTitle = 105,
  kStringAbout = 106,
};

// "" for an id without a text.
const char* hostString(int id);

}  // namespace lumora
