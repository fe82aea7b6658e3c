#pragma once
// The player's window: a GtkWindow holding a menu bar and a drawing area
// that shows the stage. It is the player's host: it ticks the player on
// the GLib main loop (at most one tick pending, after input and redraws),
// turns pointer, wheel, keyboard and input-method events into the player's
// input, shows the frame buffer through a cairo image surface without
// converting it, maps the stage into whatever size the window has, and
// carries out host commands and menu commands.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "core/player/host_operations.h"
#include "core/input/key_state_table.h"
#include "core/player/player.h"
#include "host/command_line.h"
#include "core/player/context_menu_model.h"
#include "host/host_commands.h"
#include "core/player/player_commands.h"
#include "host/player_assembly.h"
#include "bindings/script_context_menu.h"

namespace lumora {

class ProjectorWindow final : public HostOperations, public HostCommandTarget {
 public:
  explicit ProjectorWindow(const CommandLine& line);
  ~ProjectorWindow() override;
  ProjectorWindow(const ProjectorWindow&) = delete;
  ProjectorWindow& operator=(const ProjectorWindow&) = delete;

  // Makes the widgets; false when GTK cannot.
  bool create();
  // Opens the command line's movie, else the appended one, else nothing;
  // then shows the window.
  void start();
  // Whether the main loop should run: nothing has ended the player yet.
  bool running() const { return !ended_; }
  // Whether this executable carried a movie.
  bool isProjector() const { return appended_; }
  int exitStatus() const { return exitStatus_; }

  // A menu, accelerator or context-menu command.
  void command(int id);
  // A menu item was chosen (not while the menus are being updated).
  void activateMenuItem(int id);
  void setContextMenuSource(ContextMenuSource* source) { menuSource_ = source; }

  // HostOperations
  int32_t clock() override;
  bool hasFocus() override;
  uint8_t keyState(int32_t virtualKey) override { return keys_.state(virtualKey); }
  bool isHostMenuCaption(const char* caption) override;
  bool startTimer(int32_t intervalMs, int32_t caretMs) override;
  void stopTimer() override;
  void openInBrowser(const char* url, const char* postData) override;
  void getClientRect(ClientRect& rect) override;
  bool confirmAbortScript() override;
  bool setCursor(CursorKind kind) override;
  void showFrame() override;
  void resizeToMovie(int32_t width, int32_t height) override;
  std::string loadResourceString(int id) override;
  Point pointerPosition() override;
  void hostCommand(const char* command, const char* argument) override;

  // HostCommandTarget
  void quitCommand() override;
  void setFullScreen(bool on) override;
  void allowScale(bool on) override;
  void showMenu(bool on) override;
  void trapAllKeys(bool on) override { trapAllKeys_ = on; }
  std::string execFolder() override;

 private:
  // Event handlers (window_events.cpp).
  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static void onSizeAllocate(GtkWidget*, GdkRectangle* area, gpointer self);
  static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean onLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onFocus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static void onCommit(GtkIMContext*, const char* text, gpointer self);
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onDragReceived(GtkWidget*, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* data, guint info, guint time, gpointer self);
  static gboolean onTick(gpointer self);

  // Menus (window_menus.cpp).
  GtkWidget* buildMenuBar();
  void updateMenuStates();
  void showContextMenu(int32_t x, int32_t y, const GdkEvent* trigger);
  bool runAccelerator(const GdkEventKey& event);
  CommandState commandState(int id);

  // Dialogs (window_dialogs.cpp).
  void showOpenDialog();
  void showCreateProjectorDialog();
  void showAboutDialog();

  // Movies.
  // False when the file cannot be read.
  bool openMovieFile(const std::string& path);
  void openAppendedMovie();
  void closeMovie();
  bool level0Complete() const;

  void tick();
  void quit(int status);
  void leaveFullScreenIfNeeded();
  void applyClientSize(int width, int height);
  void recordKey(const GdkEventKey& event, bool down);
  int32_t menuBarHeight() const;

  CommandLine line_;
  // Every part of the player, with SDL sound; the window is its host.
  PlayerAssembly assembly_;
  Player& player_;
  ScriptContextMenuSource scriptMenu_;
  ContextMenuSource* menuSource_ = &scriptMenu_;

  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menuBar_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkIMContext* im_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  const uint8_t* surfaceBits_ = nullptr;
  int surfaceWidth_ = 0, surfaceHeight_ = 0, surfaceStride_ = 0;
  struct MenuItem {
    GtkWidget* widget;
    int command;
  };
  std::vector<MenuItem> menuItems_;
  bool updatingMenus_ = false;

  guint tickSource_ = 0;
  bool inTick_ = false;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  bool pointerInside_ = false;
  // Which keys are down, fed by the window's key events.
  KeyStateTable keys_;
  Point contextPoint_;
  std::vector<CustomMenuItem> customItems_;

  std::string executable_;
  bool appended_ = false;
  bool showMenuFlag_ = true;
  bool menuWanted_ = true;
  bool trapAllKeys_ = false;
  bool fullScreen_ = false;
  int savedX_ = 0, savedY_ = 0, savedWidth_ = 0, savedHeight_ = 0;
  int savedClientWidth_ = 0, savedClientHeight_ = 0;
  bool savedDecorated_ = true;
  bool resizeWhileFullScreen_ = false;
  bool ended_ = false;
  int exitStatus_ = 0;
};

}  // namespace lumora
