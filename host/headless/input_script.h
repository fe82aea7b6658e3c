#pragma once
// Scripted input for headless runs (--input FILE): one event a line, "#"
// starts a comment, each line "N EVENT ARGS" with N the frame after whose
// showing the event is delivered:
//   N move X Y | N down | N up | N wheel LINES | N leave
//   N keydown VK [shift] [ctrl] [caps] | N keyup VK | N char TEXT
//   N focus in|out | N resize W H
// VK is a Windows virtual-key code in decimal; X and Y are view pixels.
// The modifier words of a key-down hold Shift, Control or Caps Lock for
// that key alone; W and H are the new view size in pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumora {

class HeadlessHost;
class Player;

struct InputEvent {
  enum Kind { Move, Down, Up, Wheel, Leave, KeyDown, KeyUp, Char, Focus, Resize };
  int32_t frame = 0;
  Kind kind = Move;
  int32_t x = 0, y = 0;       // move, resize; wheel lines in x
  int32_t virtualKey = 0;
  bool shift = false, control = false, caps = false;
  bool focusIn = false;
  std::string text;           // char
};

// False with "FILE:LINE: reason" in `error`.
bool readInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error);
bool parseInputScript(const std::string& text, const std::string& name,
                      std::vector<InputEvent>& events, std::string& error);

// Hands the events of frame `frame` to the player, in file order.
class InputScript {
 public:
  using Resizer = std::function<void(int32_t width, int32_t height)>;

  // Key and focus events also go to the host's key table and focus;
  // resize events go to `resizer`.
  InputScript(std::vector<InputEvent> events, HeadlessHost* host = nullptr, Resizer resizer = {})
      : events_(std::move(events)), host_(host), resizer_(std::move(resizer)) {}
  void deliver(Player& player, int32_t frame);

 private:
  void deliverOne(Player& player, const InputEvent& event);
  void deliverKey(Player& player, const InputEvent& event);

  std::vector<InputEvent> events_;
  HeadlessHost* host_;
  Resizer resizer_;
  size_t next_ = 0;
  int32_t x_ = 0, y_ = 0;
};

}  // namespace lumora
