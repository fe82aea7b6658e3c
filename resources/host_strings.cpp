/*
 * Maps a host string id to the player's fixed text for it, and gives the empty string for any id
 * the switch does not name. The slow-script question is written as adjacent literals that join
 * into one string.
 */
#include "resources/host_strings.h"

namespace lumora {

const char* hostString(int id) {
  switch (id) {
    case kStringWindowTitle: return "Quorvane Lumora Player 7";
    case kStringOpenFilter: return "Lumora Movies (*.qmv;*.qnt)|*.qmv;*.qnt|All Files (*.*)|*.*|";
    case kStringProjectorFilter: return "Projectors|*|";
    case kStringSlowScript:
      return "A script in this movie is causing Quorvane Lumora Player 7 to run slowly.  If it "
             "continues to run, your computer may become unresponsive.  Do you want to abort the "
             "script?";
    case kStringSlowScriptTitle: return "Quorvane Lumora Player 7";
    case kStringAbout: return "Quorvane Lumora Player 7\nVersion 7,0,14,0";
    default: return "";
  }
}

}  // namespace lumora
