#pragma once
// The operations the core asks of its host. Every default does nothing and
// answers zero or false, so a host overrides only what it can do and tests
// can run a player with no host at all.
#include <cstdint>
#include <string>

#include "base/geometry.h"

namespace lumora {

struct PrintJobSettings;

// Pointer shapes the core may ask for; any other kind is refused.
enum class CursorKind : int { Hidden = 0, Arrow = 1, Hand = 2, PanHand = 3, TextBeam = 4 };

// A view rectangle in pixels.
struct ClientRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class HostOperations {
 public:
  virtual ~HostOperations() = default;

  // The millisecond clock; the core masks it to 31 bits.
  virtual int32_t clock() { return 0; }

  virtual bool hasFocus() { return false; }
  // The host's state of a key by Windows virtual-key number: kKeyStateDown
  // and kKeyStateToggled of core/input/key_state_table.h.
  virtual uint8_t keyState(int32_t virtualKey) { return 0; }
  virtual bool isHostMenuCaption(const char* caption) { return false; }

  // Start a periodic tick every intervalMs and a caret toggle every caretMs.
  virtual bool startTimer(int32_t intervalMs, int32_t caretMs) { return false; }
  virtual void stopTimer() {}

  virtual void openInBrowser(const char* url, const char* postData) {}
  virtual void getClientRect(ClientRect& rect) {}
  virtual bool confirmAbortScript() { return false; }
  // Asked now and then while a script runs: true stops all scripts (the
  // program is closing).
  virtual bool scriptShouldStop() { return false; }
  // Something the movie cannot see went wrong or was refused (one line,
  // without the program's name); the front-ends print it on stderr.
  virtual void warning(const char* text) {}
  virtual void eraseBackground() {}
  virtual void beginCapture() {}
  virtual void endCapture() {}
  virtual bool setCursor(CursorKind kind) { return false; }
  virtual bool printDialog(PrintJobSettings& job) { return false; }

  // Copy the freshly rendered invalid region to the screen.
  virtual void showFrame() {}

  // Once, when the level-0 header has been read: the movie size in pixels.
  virtual void resizeToMovie(int32_t width, int32_t height) {}

  virtual std::string loadResourceString(int id) { return {}; }

  // The pointer position in view pixels, sampled when the player starts.
  virtual Point pointerPosition() { return {}; }

  // A host command such as "quit" (the word after the "QXCommand:" prefix).
  virtual void hostCommand(const char* command, const char* argument) {}
};

}  // namespace lumora
