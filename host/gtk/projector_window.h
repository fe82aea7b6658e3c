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
#include "host/gtk/window_memory.h"
#include "core/player/context_menu_model.h"
#include "host/host_commands.h"
#include "core/player/player_commands.h"
#include "host/player_assembly.h"
#include "bindings/script_context_menu.h"

namespace lumora {

// The window's own commands, beside the player's.
enum : int {
  kWindowCommandRegister = 30001,
  kWindowCommandRecentMenu = 30002,
  kWindowCommandRecentFirst = 30010,  // and the next WindowMemory::kRecentCount
};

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
  bool scriptShouldStop() override;
  void warning(const char* text) override;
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
  static gboolean onStopSignal(gpointer self);

  // Menus (window_menus.cpp).
  GtkWidget* buildMenuBar();
  void updateMenuStates();
  void showContextMenu(int32_t x, int32_t y, const GdkEvent* trigger);
  bool runAccelerator(const GdkEventKey& event);
  void rebuildRecentMenu();
  // Space pauses and plays unless the movie may want the key itself.
  bool movieTakesKeys();
  CommandState commandState(int id);

  // Dialogs (window_dialogs.cpp).
  void showOpenDialog();
  void showCreateProjectorDialog();
  void showAboutDialog();
  // Names the movie and why it cannot play; the movie playing stays.
  void showMovieError(const std::string& location, const std::string& reason);

  // Movies (window_movies.cpp). A movie named by a person: a path, a
  // file: URL or a network URL, read whole before it replaces the one
  // playing. One from the command line that cannot play ends the program
  // with the headless run's status once its message is closed.
  void openLocation(const std::string& text, bool fromCommandLine);
  // False (after the message) when the bytes cannot play.
  bool openMovieBytes(const std::string& location, std::vector<uint8_t>& bytes, bool fromCommandLine);
  void movieFailed(const std::string& location, const std::string& reason, bool fromCommandLine);
  // A download on a worker thread hands its result over here.
  static gboolean onDownloadPoll(gpointer self);
  void openAppendedMovie();
  void updateTitle(const std::string& location);
  void rememberRecent(const std::string& location);
  // The window's size, scale mode and quality go to the key file.
  void saveMemory();
  // File > Open QMV Files with Lumora, as `lumora --register` does.
  void registerAsPlayer();
  void closeMovie();
  bool level0Complete() const;

  void tick();
  void quit(int status);
  void leaveFullScreenIfNeeded();
  void applyClientSize(int width, int height);
  void recordKey(const GdkEventKey& event, bool down);
  int32_t menuBarHeight() const;
  int32_t devicePixels(double logical) const { return int32_t(logical * scale_); }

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
  GtkWidget* recentMenu_ = nullptr;
  std::string memoryPath_;
  WindowMemory memory_;
  bool updatingMenus_ = false;

  guint tickSource_ = 0;
  bool inTick_ = false;
  // Pending events are being handled while a script runs: input waits,
  // only closing acts.
  bool scriptPolling_ = false;
  bool resizePending_ = false;
  int32_t pendingWidth_ = 0, pendingHeight_ = 0;
  // The client area in device pixels: logical ones times the scale.
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  int scale_ = 1;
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

  // The movie being downloaded, handed over by its worker thread.
  struct Download;
  std::shared_ptr<Download> download_;
  guint downloadPoll_ = 0;
  guint signalSources_[2] = {0, 0};
};

}  // namespace lumora
