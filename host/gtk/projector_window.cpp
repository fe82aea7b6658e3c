#include "host/gtk/projector_window.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <glib-unix.h>
#include <signal.h>

#include "base/ascii_text.h"
#include "core/stage/view_matrix.h"
#include "host/gtk/sdl_audio_output.h"
#include "host/gtk/window_icon.h"
#include "host/file_types.h"
#include "host/make_projector.h"
#include "host/movie_feed.h"
#include "host/projector_file.h"
#include "net/local_file_fetcher.h"
#include "resources/host_strings.h"

extern "C" char** environ;

namespace lumora {

namespace {

// The window's client size before any movie has said its own.
constexpr int32_t kEmptyWidth = 550;
constexpr int32_t kEmptyHeight = 400;

// The window shows the frame buffer through cairo without converting it:
// BGRA pixels. Sound plays through SDL, whose service thread needs no
// pumping; transfers run on worker threads and are handed over at each
// tick: a window never waits for them.
PlayerAssemblySettings windowSettings(const CommandLine& line) {
  PlayerAssemblySettings settings = assemblySettingsFor(line);
  settings.view.format = PixelFormat::Bgra32;
  settings.audioOutput = [](Player&) { return std::make_unique<SdlAudioOutput>(); };
  settings.sendShutdownRequest = true;
  if (line.trace) {
    settings.trace = [](std::string_view text) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  return settings;
}

bool windowManagerDoesFullScreen(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_widget_get_screen(widget);
  if (GDK_IS_X11_SCREEN(screen)) {
    return gdk_x11_screen_supports_net_wm_hint(
        screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  }
#endif
  return true;
}

bool schemeIs(const std::string& url, const char* scheme) {
  const size_t n = std::char_traits<char>::length(scheme);
  return url.size() > n && url[n] == ':' && startsWithIgnoringCase(url, scheme);
}

}  // namespace

ProjectorWindow::ProjectorWindow(const CommandLine& line)
    : line_(line),
      assembly_(this, windowSettings(line)),
      player_(assembly_.player()),
      scriptMenu_(assembly_.scripts()) {
  executable_ = selfExecutablePath();
  memoryPath_ = WindowMemory::pathUnder(xdgConfigHome());
  memory_.load(memoryPath_);
  if (line_.quality.empty() && !memory_.quality.empty()) player_.quality().setByName(memory_.quality.c_str());
  if (!memory_.showAll) player_.setStageMode((player_.stageMode() & ~kStageScaleModeMask) | kScaleNoScale);
}

ProjectorWindow::~ProjectorWindow() {
  stopTimer();
  for (guint source : signalSources_) {
    if (source) g_source_remove(source);
  }
  if (downloadPoll_) g_source_remove(downloadPoll_);
  // The player's last calls (its closing frame) still reach the widgets.
  assembly_.shutDown();
  if (surface_) cairo_surface_destroy(surface_);
  if (im_) g_object_unref(im_);
  if (window_) gtk_widget_destroy(window_);
}

bool ProjectorWindow::create() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window_) return false;
  gtk_window_set_title(GTK_WINDOW(window_), hostString(kStringWindowTitle));
  GdkPixbuf* icon = makeWindowIcon(64);
  if (icon) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  signalSources_[0] = g_unix_signal_add(SIGINT, onStopSignal, this);
  signalSources_[1] = g_unix_signal_add(SIGTERM, onStopSignal, this);
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menuBar_ = buildMenuBar();
  area_ = gtk_drawing_area_new();
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_vexpand(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                   GDK_ENTER_NOTIFY_MASK | GDK_SCROLL_MASK);
  gtk_box_pack_start(GTK_BOX(box_), menuBar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), area_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  if (memory_.width > 0) {
    gtk_window_set_default_size(GTK_WINDOW(window_), memory_.width, memory_.height);
  } else {
    gtk_window_set_default_size(GTK_WINDOW(window_), kEmptyWidth, kEmptyHeight + menuBarHeight());
  }

  g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(onButtonPress), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(onButtonRelease), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(onLeave), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKey), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(onKey), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(onFocus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocus), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);

  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);

  // Dropped files arrive as a URI list.
  gtk_drag_dest_set(area_, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(area_);
  g_signal_connect(area_, "drag-data-received", G_CALLBACK(onDragReceived), this);
  return true;
}

void ProjectorWindow::start() {
  gtk_widget_show_all(window_);
  gtk_im_context_set_client_window(im_, gtk_widget_get_window(area_));
  gtk_widget_grab_focus(area_);
  if (!line_.movie.empty()) {
    openLocation(line_.movie, true);
    if (ended_) return;
  } else {
    openAppendedMovie();
  }
  // Corrupt data found while loading ends the program at the first tick.
  if (player_.quitRequested()) tick();
}

// Movies ----------------------------------------------------------------

void ProjectorWindow::closeMovie() {
  player_.close();
  assembly_.setViewSize(clientWidth_, clientHeight_);
  if (area_) gtk_widget_queue_draw(area_);
}

bool ProjectorWindow::level0Complete() const {
  return movieCompletelyLoaded(const_cast<Player&>(player_).level0());
}

// The frame loop ----------------------------------------------------------

int32_t ProjectorWindow::clock() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return int32_t(uint32_t(ms) & 0x7FFFFFFFu);
}

// Text fields blink their caret on the frame clock: the caret period needs
// no timer of its own.
bool ProjectorWindow::startTimer(int32_t intervalMs, int32_t caretMs) {
  stopTimer();
  // Below input and redrawing, so that a slow movie never starves them; a
  // GLib timeout never queues more than one dispatch.
  tickSource_ = g_timeout_add_full(G_PRIORITY_HIGH_IDLE + 30, guint(intervalMs < 1 ? 1 : intervalMs),
                                   onTick, this, nullptr);
  return true;
}

void ProjectorWindow::stopTimer() {
  if (tickSource_) g_source_remove(tickSource_);
  tickSource_ = 0;
}

gboolean ProjectorWindow::onTick(gpointer self) {
  static_cast<ProjectorWindow*>(self)->tick();
  return G_SOURCE_CONTINUE;
}

void ProjectorWindow::tick() {
  if (inTick_ || scriptPolling_) return;
  if (resizePending_) {
    resizePending_ = false;
    applyClientSize(pendingWidth_, pendingHeight_);
  }
  inTick_ = true;
  player_.tick(true);
  inTick_ = false;
  if (player_.quitDone()) {
    if (!player_.quitReason().empty()) {
      std::fprintf(stderr, "lumora: corrupt movie: %s\n", player_.quitReason().c_str());
      quit(kExitMovie);
    }
  }
}

void ProjectorWindow::quit(int status) {
  if (ended_) return;
  saveMemory();
  ended_ = true;
  exitStatus_ = status;
  stopTimer();
  if (gtk_main_level() > 0) gtk_main_quit();
}

// Host operations ---------------------------------------------------------

bool ProjectorWindow::hasFocus() {
  return window_ && gtk_window_has_toplevel_focus(GTK_WINDOW(window_));
}

bool ProjectorWindow::isHostMenuCaption(const char* caption) {
  return caption && lumora::isHostMenuCaption(caption);
}

// Only schemes a browser or a mail or news program should get, handed to
// xdg-open as one argument, never through a shell.
void ProjectorWindow::openInBrowser(const char* url, const char* postData) {
  if (!url) return;
  std::string target = url;
  if (postData && *postData) target += std::string("?") + postData;
  bool allowed = false;
  for (const char* scheme : {"http", "https", "ftp", "mailto", "news", "telnet"}) {
    allowed |= schemeIs(target, scheme);
  }
  if (!allowed) return;
  char* const argv[] = {const_cast<char*>("xdg-open"), target.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void ProjectorWindow::getClientRect(ClientRect& rect) {
  rect.left = rect.top = 0;
  rect.right = clientWidth_;
  rect.bottom = clientHeight_;
}

void ProjectorWindow::warning(const char* text) { std::fprintf(stderr, "lumora: %s\n", text); }

bool ProjectorWindow::confirmAbortScript() {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO, "%s",
                                             hostString(kStringSlowScript));
  gtk_window_set_title(GTK_WINDOW(dialog), hostString(kStringSlowScriptTitle));
  // Enter answers Yes: a user who is asked again and again can stop the
  // script without reaching for the mouse.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  player_.dialogOpen = true;
  const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  player_.dialogOpen = false;
  gtk_widget_destroy(dialog);
  return answer == GTK_RESPONSE_YES;
}

// A script that runs for long keeps the main loop from running: what is
// pending is handled here instead, so that closing the window, Ctrl+Q or a
// stop signal still end the program, stopping the script.
bool ProjectorWindow::scriptShouldStop() {
  if (ended_) return true;
  if (scriptPolling_) return false;
  scriptPolling_ = true;
  for (int i = 0; i < 100 && !ended_ && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
  scriptPolling_ = false;
  return ended_;
}

bool ProjectorWindow::setCursor(CursorKind kind) {
  if (!area_ || !gtk_widget_get_realized(area_)) return false;
  const char* name = "default";
  switch (kind) {
    case CursorKind::Hidden: name = "none"; break;
    case CursorKind::Arrow: name = "default"; break;
    case CursorKind::Hand: name = "pointer"; break;
    case CursorKind::PanHand: name = "grab"; break;
    case CursorKind::TextBeam: name = "text"; break;
  }
  GdkWindow* window = gtk_widget_get_window(area_);
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), name);
  gdk_window_set_cursor(window, cursor);
  if (cursor) g_object_unref(cursor);
  return true;
}

// The renderer says which pixels it drew; only they are copied.
void ProjectorWindow::showFrame() {
  if (!area_) return;
  const std::vector<Rect>& rects = assembly_.renderer().renderer().updatedRects();
  for (const Rect& r : rects) {
    const int x0 = r.xmin / scale_, y0 = r.ymin / scale_;
    const int x1 = (r.xmax + scale_ - 1) / scale_, y1 = (r.ymax + scale_ - 1) / scale_;
    gtk_widget_queue_draw_area(area_, x0, y0, x1 - x0, y1 - y0);
  }
  if (!assembly_.frame()) gtk_widget_queue_draw(area_);
}

int32_t ProjectorWindow::menuBarHeight() const {
  if (!menuBar_ || !menuWanted_ || fullScreen_) return 0;
  gint minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(menuBar_, &minimum, &natural);
  return natural;
}

void ProjectorWindow::resizeToMovie(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !window_) return;
  if (fullScreen_) {
    // Leaving full screen restores a client area of the movie's size.
    savedClientWidth_ = width;
    savedClientHeight_ = height;
    resizeWhileFullScreen_ = true;
    return;
  }
  // A movie larger than the screen gets a window that fits it, the stage
  // scaled down to the same proportions.
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* own = gtk_widget_get_window(window_);
  GdkMonitor* monitor = own ? gdk_display_get_monitor_at_window(display, own) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  // Room for the window's frame and title.
  constexpr int32_t kFrameRoom = 64;
  const int32_t roomWidth = area.width - kFrameRoom;
  const int32_t roomHeight = area.height - kFrameRoom - menuBarHeight();
  if (roomWidth > 0 && roomHeight > 0 && (width > roomWidth || height > roomHeight)) {
    const int64_t byWidth = int64_t(height) * roomWidth / width;
    if (byWidth <= roomHeight) {
      height = int32_t(byWidth > 0 ? byWidth : 1);
      width = roomWidth;
    } else {
      width = int32_t(std::max<int64_t>(1, int64_t(width) * roomHeight / height));
      height = roomHeight;
    }
  }
  gtk_window_resize(GTK_WINDOW(window_), width, height + menuBarHeight());
}

std::string ProjectorWindow::loadResourceString(int id) { return hostString(id); }

Point ProjectorWindow::pointerPosition() {
  if (!area_ || !gtk_widget_get_realized(area_)) return {};
  GdkWindow* window = gtk_widget_get_window(area_);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  gint x = 0, y = 0;
  if (seat) gdk_window_get_device_position(window, gdk_seat_get_pointer(seat), &x, &y, nullptr);
  return {x * scale_, y * scale_};
}

void ProjectorWindow::hostCommand(const char* command, const char* argument) {
  runHostCommand(*this, command, argument);
}

// Host commands -----------------------------------------------------------

void ProjectorWindow::quitCommand() { quit(kExitDone); }

void ProjectorWindow::allowScale(bool on) {
  player_.setStageMode((player_.stageMode() & ~kStageScaleModeMask) | (on ? kScaleShowAll : kScaleNoScale));
  player_.updateScreen();
}

void ProjectorWindow::showMenu(bool on) {
  showMenuFlag_ = on;
  player_.setShowMenu(on, false);
  menuWanted_ = on;
  if (fullScreen_ || !menuBar_) return;
  gtk_widget_set_visible(menuBar_, on);
}

std::string ProjectorWindow::execFolder() { return execFolderBeside(executable_); }

// Full screen covers the monitor with the stage alone. With a window
// manager that knows full screen it does the work; without one the window
// itself loses its decorations and covers the monitor.
void ProjectorWindow::setFullScreen(bool on) {
  if (on == fullScreen_ || !window_) return;
  GtkWindow* window = GTK_WINDOW(window_);
  const bool managed = windowManagerDoesFullScreen(window_);
  if (on) {
    gtk_window_get_position(window, &savedX_, &savedY_);
    gtk_window_get_size(window, &savedWidth_, &savedHeight_);
    savedClientWidth_ = clientWidth_ / scale_;
    savedClientHeight_ = clientHeight_ / scale_;
    savedDecorated_ = gtk_window_get_decorated(window);
    resizeWhileFullScreen_ = false;
    fullScreen_ = true;
    gtk_widget_set_visible(menuBar_, FALSE);
    if (managed) {
      gtk_window_fullscreen(window);
    } else {
      GdkRectangle monitor{0, 0, 0, 0};
      GdkDisplay* display = gtk_widget_get_display(window_);
      GdkMonitor* m = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(window_));
      if (!m) m = gdk_display_get_primary_monitor(display);
      if (m) gdk_monitor_get_geometry(m, &monitor);
      gtk_window_set_decorated(window, FALSE);
      gtk_window_move(window, monitor.x, monitor.y);
      gtk_window_resize(window, monitor.width, monitor.height);
    }
    return;
  }
  fullScreen_ = false;
  if (managed) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_set_decorated(window, savedDecorated_);
  }
  gtk_widget_set_visible(menuBar_, menuWanted_);
  gtk_window_move(window, savedX_, savedY_);
  if (resizeWhileFullScreen_) {
    gtk_window_resize(window, savedClientWidth_, savedClientHeight_ + menuBarHeight());
  } else {
    gtk_window_resize(window, savedWidth_, savedHeight_);
  }
}

void ProjectorWindow::leaveFullScreenIfNeeded() { setFullScreen(false); }

// The view follows the drawing area: a new size means a new frame buffer
// and a new stage mapping, and everything is drawn again.
void ProjectorWindow::applyClientSize(int width, int height) {
  if (scriptPolling_) {
    // The display list is the script's until it ends.
    resizePending_ = true;
    pendingWidth_ = width;
    pendingHeight_ = height;
    return;
  }
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  assembly_.setViewSize(width, height);
  if (player_.level0().headerRead) {
    player_.viewResized();
    assembly_.renderer().render(player_.displayList(), true);
  }
  gtk_widget_queue_draw(area_);
}

}  // namespace lumora
