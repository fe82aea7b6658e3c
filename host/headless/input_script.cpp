/*
 * Turns the text of an input script into a list of InputEvent values and plays them into a Player
 * as frames are shown. parseInputScript splits the text into lines, strips comments and hands each
 * line to parseLine, which fills one event or gives a reason. InputScript walks its list with a
 * single cursor. It keeps the last mouse position for button and wheel events, and for key events
 * it mirrors the key and its modifiers in the host's key table while the player sees them.
 */
#include "host/headless/input_script.h"

#include <array>
#include <fstream>
#include <sstream>

#include "base/utf8.h"
#include "core/input/key_event.h"
#include "core/player/player.h"
#include "host/headless/headless_host.h"

namespace lumora {

namespace {

// Accepts decimal digits with an optional leading minus and nothing else: "-12" gives -12, while
// "+5", "1e3" and "2147483648" fail, so the range is -2147483647..2147483647.
bool parseInt(const std::string& word, int32_t& out) {
  if (word.empty()) return false;
  size_t at = 0;
  bool negative = word[0] == '-';
  if (negative) at = 1;
  if (at == word.size()) return false;
  int64_t value = 0;
  for (; at < word.size(); ++at) {
    if (word[at] < '0' || word[at] > '9') return false;
    value = value * 10 + (word[at] - '0');
    if (value > INT32_MAX) return false;
  }
  out = int32_t(negative ? -value : value);
  return true;
}

// Reads "FRAME EVENT ARGS" from one comment-free line into `e`, or leaves a reason in `why`; "30
// move 100 50" gives a Move at frame 30 with x 100 and y 50.
bool parseLine(const std::string& raw, InputEvent& e, std::string& why) {
  std::istringstream in(raw);
  std::string frame, name;
  in >> frame >> name;
  if (!parseInt(frame, e.frame) || e.frame < 0) {
    why = "expected a frame number, got '" + frame + "'";
    return false;
  }
  std::vector<std::string> args;
  for (std::string w; in >> w;) args.push_back(w);
  auto count = [&](size_t n) {
    if (args.size() == n) return true;
    why = name + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
    return false;
  };
  auto number = [&](const std::string& w, int32_t& out) {
    if (parseInt(w, out)) return true;
    why = "bad number '" + w + "' for " + name;
    return false;
  };
  if (name == "move") {
    e.kind = InputEvent::Move;
    return count(2) && number(args[0], e.x) && number(args[1], e.y);
  }
  if (name == "down" || name == "up" || name == "leave") {
    e.kind = name == "down" ? InputEvent::Down : name == "up" ? InputEvent::Up : InputEvent::Leave;
    return count(0);
  }
  if (name == "resize") {
    e.kind = InputEvent::Resize;
    if (!count(2) || !number(args[0], e.x) || !number(args[1], e.y)) return false;
    if (e.x > 0 && e.y > 0) return true;
    why = "a view size is positive";
    return false;
  }
  if (name == "wheel") {
    e.kind = InputEvent::Wheel;
    return count(1) && number(args[0], e.x);
  }
  if (name == "keydown" || name == "keyup") {
    e.kind = name == "keydown" ? InputEvent::KeyDown : InputEvent::KeyUp;
    if (args.empty()) return count(1);
    if (!number(args[0], e.virtualKey) || e.virtualKey < 0 || e.virtualKey > 255) {
      why = "a virtual-key code is 0..255";
      return false;
    }
    for (size_t k = 1; k < args.size(); ++k) {
      // Modifier words are accepted only on a key-down, so "12 keyup 65 shift" fails with unknown
      // modifier 'shift'.
      if (e.kind == InputEvent::KeyDown && args[k] == "shift") e.shift = true;
      else if (e.kind == InputEvent::KeyDown && args[k] == "ctrl") e.control = true;
      else if (e.kind == InputEvent::KeyDown && args[k] == "caps") e.caps = true;
      else {
        why = "unknown modifier '" + args[k] + "'";
        return false;
      }
    }
    return true;
  }
  if (name == "char") {
    e.kind = InputEvent::Char;
    // The text is the rest of the line after one space, spaces included.
    const size_t at = raw.find("char");
    // For "5 char hi there" the word starts at 2, so the text begins at 7 and reads "hi there";
    // the first "char" is the event word because the frame before it already parsed as digits.
    e.text = at + 5 <= raw.size() ? raw.substr(at + 5) : "";
    if (e.text.empty()) {
      why = "char needs text";
      return false;
    }
    return true;
  }
  if (name == "focus") {
    e.kind = InputEvent::Focus;
    if (!count(1)) return false;
    if (args[0] != "in" && args[0] != "out") {
      why = "focus is in or out";
      return false;
    }
    e.focusIn = args[0] == "in";
    return true;
  }
  why = "unknown event '" + name + "'";
  return false;
}

}  // namespace

// Line numbers count every line, blank and comment lines included, so an error such as "in.txt:7:
// char needs text" names the file's own line; events parsed before a failure stay in `events`.
bool parseInputScript(const std::string& text, const std::string& name,
                      std::vector<InputEvent>& events, std::string& error) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment starts at "#", except inside the text of a char event.
    std::istringstream probe(line);
    std::string frame, event;
    probe >> frame >> event;
    // The second word decides: a char line keeps every "#" as text, while "# note" reads "note" as
    // its event word, loses everything from "#" and is then skipped as blank.
    if (event != "char") {
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.erase(hash);
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    InputEvent e;
    std::string why;
    if (!parseLine(line, e, why)) {
      error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    events.push_back(e);
  }
  return true;
}

bool readInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read input file " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseInputScript(text.str(), path, events, error);
}

// next_ only moves forward, so a line listed after a later frame waits for it: with events for
// frame 10 and then 5, nothing goes at frame 5 and both go at frame 10, in file order.
void InputScript::deliver(Player& player, int32_t frame) {
  // Events of frames already passed (a frame number out of order) go now.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    deliverOne(player, events_[next_]);
    ++next_;
  }
}

void InputScript::deliverOne(Player& player, const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Move:
      // Down, up and wheel events carry no position of their own; they use the one stored by the
      // last move, or 0,0 before any move.
      x_ = e.x;
      y_ = e.y;
      player.mouseMove(x_, y_);
      return;
    case InputEvent::Down: player.mouseDown(x_, y_); return;
    case InputEvent::Up: player.mouseUp(x_, y_); return;
    case InputEvent::Wheel: player.mouseWheel(e.x, x_, y_); return;
    case InputEvent::Leave: player.mouseLeave(true); return;
    case InputEvent::Focus:
      if (host_) host_->setFocused(e.focusIn);
      player.focusChanged(e.focusIn);
      return;
    case InputEvent::Resize:
      if (resizer_) resizer_(e.x, e.y);
      return;
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: deliverKey(player, e); return;
    case InputEvent::Char:
      for (uint32_t cp : utf8CodePoints(e.text)) player.keyChar(keyEventForCharacter(cp, {}));
      return;
  }
}

namespace {

constexpr int32_t kVkShift = 16, kVkControl = 17, kVkCapsLock = 20;

// Holds the modifiers a key-down names in the host's table while the key
// is delivered, and puts the table back afterwards.
class HeldModifiers {
 public:
  // Saves the current Shift, Control and Caps Lock states, then sets the ones the event names;
  // with a null table it does nothing, which deliverKey relies on for key-ups.
  HeldModifiers(KeyStateTable* keys, const InputEvent& e) : keys_(keys) {
    if (!keys_) return;
    saved_ = {keys_->state(kVkShift), keys_->state(kVkControl), keys_->state(kVkCapsLock)};
    if (e.shift) keys_->setDown(kVkShift, true);
    if (e.control) keys_->setDown(kVkControl, true);
    if (e.caps) keys_->setToggled(kVkCapsLock, true);
  }
  // Restores only the bit each modifier was saved for: down for Shift and Control, toggled for
  // Caps Lock. It runs when deliverKey returns, after keyDown and any keyChar.
  ~HeldModifiers() {
    if (!keys_) return;
    keys_->setDown(kVkShift, saved_[0] & kKeyStateDown);
    keys_->setDown(kVkControl, saved_[1] & kKeyStateDown);
    keys_->setToggled(kVkCapsLock, saved_[2] & kKeyStateToggled);
  }

 private:
  KeyStateTable* keys_;
  std::array<uint8_t, 3> saved_{};
};

}  // namespace

void InputScript::deliverKey(Player& player, const InputEvent& e) {
  KeyStateTable* keys = host_ ? &host_->keys() : nullptr;
  const bool down = e.kind == InputEvent::KeyDown;
  // The key's own state changes first, so a key-down of 16 shows Shift as down in the flags below.
  if (keys && !down) keys->release(e.virtualKey);
  if (keys && down) keys->press(e.virtualKey);
  HeldModifiers held(down ? keys : nullptr, e);
  KeyboardState keyboard;
  // The event's modifier words count even without a host table; with a table, its state counts
  // too, so a Shift held by an earlier "keydown 16" applies.
  keyboard.shift = e.shift || (keys && (keys->state(kVkShift) & kKeyStateDown));
  keyboard.control = e.control || (keys && (keys->state(kVkControl) & kKeyStateDown));
  keyboard.capsLock = e.caps || (keys && (keys->state(kVkCapsLock) & kKeyStateToggled));
  KeyEvent event = keyEventForVirtualKey(e.virtualKey, usUnshiftedCharacter(e.virtualKey), false, keyboard, down);
  if (!down) {
    player.keyUp(event);
    return;
  }
  player.keyDown(event);
  // Like a window host: editing keys also arrive as characters.
  if (isEditingKey(event.code)) player.keyChar(event);
}

}  // namespace lumora
