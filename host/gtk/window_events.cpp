// The window's event handlers: drawing, size, pointer, wheel, keyboard,
// input-method text, focus, closing and dropped files.
#include <algorithm>
#include <cstring>

#include "host/gtk/gdk_keys.h"
#include "host/gtk/projector_window.h"
#include "core/input/focus_navigation.h"
#include "core/player/player_commands.h"

namespace lumora {

namespace {

// The code points of UTF-8 text from the input method.
std::vector<uint32_t> codePointsOf(const char* text) {
  std::vector<uint32_t> out;
  for (const char* p = text; p && *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char_validated(p, -1);
    if (c == gunichar(-1) || c == gunichar(-2)) break;
    out.push_back(c);
  }
  return out;
}

KeyboardState keyboardOf(GdkModifierType state) {
  KeyboardState k;
  k.shift = (state & GDK_SHIFT_MASK) != 0;
  k.control = (state & GDK_CONTROL_MASK) != 0;
  k.capsLock = (state & GDK_LOCK_MASK) != 0;
  return k;
}

}  // namespace

// The frame buffer's 32-bit pixels (blue, green, red and an alpha byte the
// screen ignores) are what a cairo RGB24 surface holds, so the surface
// wraps the buffer and nothing is converted.
gboolean ProjectorWindow::onDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  const FrameBuffer* frame = self->player_.level0().headerRead ? self->assembly_.frame() : nullptr;
  // A new frame buffer may reuse the old one's memory: the surface is kept
  // only while it wraps the same pixels in the same shape.
  const uint8_t* bits = frame ? frame->bits() : nullptr;
  const int width = frame ? frame->width() : 0, height = frame ? frame->height() : 0;
  const int stride = frame ? frame->rowBytes() : 0;
  if (bits != self->surfaceBits_ || width != self->surfaceWidth_ || height != self->surfaceHeight_ ||
      stride != self->surfaceStride_) {
    if (self->surface_) cairo_surface_destroy(self->surface_);
    self->surface_ = nullptr;
    self->surfaceBits_ = bits;
    self->surfaceWidth_ = width;
    self->surfaceHeight_ = height;
    self->surfaceStride_ = stride;
    if (frame && frame->format() == PixelFormat::Bgra32) {
      self->surface_ = cairo_image_surface_create_for_data(const_cast<uint8_t*>(bits),
                                                           CAIRO_FORMAT_RGB24, width, height, stride);
      // The frame has device pixels; the widget counts in logical ones.
      cairo_surface_set_device_scale(self->surface_, self->scale_, self->scale_);
    }
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (self->surface_) {
    cairo_surface_mark_dirty(self->surface_);
    cairo_set_source_surface(cr, self->surface_, 0, 0);
    cairo_paint(cr);
  }
  return TRUE;
}

// On a screen of scale 2 the stage renders at the device's pixels, so it
// stays sharp: the view, the pointer and the frame all count in them.
void ProjectorWindow::onSizeAllocate(GtkWidget* widget, GdkRectangle* area, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  if (scale != self->scale_) {
    self->scale_ = scale;
    self->clientWidth_ = self->clientHeight_ = -1;
  }
  self->applyClientSize(area->width * scale, area->height * scale);
}

gboolean ProjectorWindow::onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  if (self->scriptPolling_) return TRUE;
  // A double click arrives as a second press before this event.
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  const int32_t x = self->devicePixels(event->x), y = self->devicePixels(event->y);
  if (event->button == 1) {
    gtk_widget_grab_focus(widget);
    self->player_.mouseDown(x, y);
  } else if (event->button == 3) {
    self->showContextMenu(x, y, reinterpret_cast<const GdkEvent*>(event));
  }
  return TRUE;
}

gboolean ProjectorWindow::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  if (self->scriptPolling_) return TRUE;
  if (event->button == 1) self->player_.mouseUp(self->devicePixels(event->x), self->devicePixels(event->y));
  return TRUE;
}

gboolean ProjectorWindow::onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  if (self->scriptPolling_) return TRUE;
  self->pointerInside_ = true;
  self->player_.mouseMove(self->devicePixels(event->x), self->devicePixels(event->y));
  return TRUE;
}

// While the button is held the press keeps the pointer; leaving then is no
// leave for the player.
gboolean ProjectorWindow::onLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  if (self->scriptPolling_) return FALSE;
  if (event->mode != GDK_CROSSING_NORMAL || (event->state & GDK_BUTTON1_MASK)) return FALSE;
  if (self->pointerInside_) {
    self->pointerInside_ = false;
    self->player_.mouseLeave(true);
  }
  return FALSE;
}

// One notch is three lines, the usual desktop setting.
gboolean ProjectorWindow::onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  constexpr int32_t kLinesPerNotch = 3;
  int32_t notches = 0;
  if (event->direction == GDK_SCROLL_UP) notches = 1;
  if (event->direction == GDK_SCROLL_DOWN) notches = -1;
  if (event->direction == GDK_SCROLL_SMOOTH) notches = event->delta_y < 0 ? 1 : event->delta_y > 0 ? -1 : 0;
  auto* self = static_cast<ProjectorWindow*>(data);
  if (notches && !self->scriptPolling_) {
    self->player_.mouseWheel(notches * kLinesPerNotch, self->devicePixels(event->x), self->devicePixels(event->y));
  }
  return TRUE;
}

// Accelerators first (unless the movie traps every key), then the key to
// the player, then the input method, whose committed text arrives as
// characters. Editing keys arrive as characters after their key-down.
gboolean ProjectorWindow::onKey(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  // Menus and dialogs of the window keep their own keys.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  if (focus && focus != self->area_) return FALSE;
  const bool down = event->type == GDK_KEY_PRESS;
  if (self->scriptPolling_) {
    if (down && (event->state & GDK_CONTROL_MASK) && gdk_keyval_to_lower(event->keyval) == GDK_KEY_q) {
      self->quit(kExitDone);
    }
    return TRUE;
  }
  self->recordKey(*event, down);
  if (down && !self->trapAllKeys_ && self->runAccelerator(*event)) return TRUE;
  const guint modifiers = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK);
  if (event->keyval == GDK_KEY_space && !modifiers && !self->trapAllKeys_ && !self->movieTakesKeys()) {
    if (down) self->command(kCommandPlay);
    return TRUE;
  }
  KeyEvent key;
  if (keyEventForGdk(*event, key)) {
    if (down) {
      self->player_.keyDown(key);
      if (isEditingKey(key.code)) self->player_.keyChar(key);
    } else {
      self->player_.keyUp(key);
    }
  }
  gtk_im_context_filter_keypress(self->im_, event);
  return TRUE;
}

// Buttons and clips that listen for key presses and a focused field or
// button take keys; what scripts read through Key is not known here, so
// a movie with scripts that read the keyboard but show none of these
// still loses Space to pausing.
bool ProjectorWindow::movieTakesKeys() {
  if (!player_.started()) return false;
  return player_.input().focus() != nullptr || !collectKeyListeners(player_).empty();
}

void ProjectorWindow::onCommit(GtkIMContext*, const char* text, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  if (self->scriptPolling_) return;
  GdkModifierType state = GdkModifierType(0);
  gtk_get_current_event_state(&state);
  for (uint32_t c : codePointsOf(text)) {
    // Tab, return and backspace came as keys already.
    if (c == 9 || c == 13 || c == 8) continue;
    self->player_.keyChar(keyEventForCharacter(c, keyboardOf(state)));
  }
}

// The lock keys' toggles come from the event's modifier state, which
// also knows about presses made while another window had the keyboard;
// the lock keys themselves toggle by their own presses.
void ProjectorWindow::recordKey(const GdkEventKey& event, bool down) {
  constexpr int32_t kVkCapsLock = 20, kVkNumLock = 144;
  const int32_t virtualKey = virtualKeyOfEvent(event);
  if (virtualKey != kVkCapsLock) keys_.setToggled(kVkCapsLock, (event.state & GDK_LOCK_MASK) != 0);
  if (virtualKey != kVkNumLock) keys_.setToggled(kVkNumLock, (event.state & GDK_MOD2_MASK) != 0);
  if (!virtualKey) return;
  if (down) {
    keys_.press(virtualKey);
  } else {
    keys_.release(virtualKey);
  }
}

gboolean ProjectorWindow::onFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  if (self->scriptPolling_) return FALSE;
  if (event->in) {
    gtk_im_context_focus_in(self->im_);
  } else {
    gtk_im_context_focus_out(self->im_);
    // Keys released elsewhere are never seen going up.
    self->keys_.releaseAll();
  }
  self->player_.focusChanged(event->in != 0);
  return FALSE;
}

gboolean ProjectorWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<ProjectorWindow*>(data)->quit(kExitDone);
  return TRUE;
}

// A projector keeps its own movie; the plain player opens the first file.
void ProjectorWindow::onDragReceived(GtkWidget*, GdkDragContext* context, gint, gint,
                                     GtkSelectionData* data, guint, guint time, gpointer self_) {
  auto* self = static_cast<ProjectorWindow*>(self_);
  bool taken = false;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris && uris[0] && !self->appended_ && !self->scriptPolling_) {
    self->openLocation(uris[0], false);
    taken = true;
  }
  g_strfreev(uris);
  gtk_drag_finish(context, taken, FALSE, time);
}

}  // namespace lumora
