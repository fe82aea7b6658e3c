#pragma once
// The context menu as a movie shapes it: the ContextMenu object in the
// `menu` property of the clip under the pointer, of the nearest enclosing
// clip that has one, else of _level0; its onSelect runs before the menu
// shows, then its builtInItems and customItems are read.
#include "core/player/context_menu_model.h"

namespace lumora {

class PlayerScripts;
class ScriptObject;
class MovieClip;

class ScriptContextMenuSource final : public ContextMenuSource {
 public:
  explicit ScriptContextMenuSource(PlayerScripts& scripts) : scripts_(scripts) {}

  bool prepare(int32_t x, int32_t y, BuiltInItems& builtIn,
               std::vector<CustomMenuItem>& custom) override;
  void select(int source) override;

 private:
  // The menu object for view pixel (x, y) and the clip there.
  ScriptObject* findMenu(int32_t x, int32_t y, MovieClip*& clip);

  PlayerScripts& scripts_;
  // Objects may be collected while the menu is open: only the point is
  // kept, and the menu is found again when an item is chosen.
  int32_t x_ = 0, y_ = 0;
};

}  // namespace lumora
