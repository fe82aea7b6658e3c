#pragma once
// The text layer of one player: it makes a field for every edit text
// instance, routes keys, focus, mouse selection and the wheel to fields,
// blinks the caret on the frame clock, keeps bound variables and fields in
// step, and draws static and edit text for the renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/player/text_field_service.h"
#include "render/scene/text_content.h"
#include "text/text_field_scripts.h"

namespace lumora {

class DeviceFontService;
class Player;
class TextField;
struct CharFormat;

struct TextFieldSettings {
  int32_t caretPeriodMs = 400;
  int32_t doubleClickMs = 500;    // the host's double-click time
  int32_t autoScrollMs = 100;     // while selecting outside the text area
  int32_t maxFieldLength = 1 << 20;  // characters
};

class TextFields final : public TextFieldService, public TextContentBuilder {
 public:
  // `fonts` may be null: device text then draws nothing.
  TextFields(Player& player, DeviceFontService* fonts, TextFieldSettings settings = {});
  ~TextFields() override;

  // TextFieldService
  void fieldPlaced(Instance& field) override;
  bool focusable(const Instance& field) override;
  bool key(Instance& field, const KeyEvent& event) override;
  void focusMoved(Instance* from, Instance* to) override;
  Instance* press(Point stage, bool shift) override;
  bool selecting() override { return selecting_ != nullptr; }
  void drag(Point stage) override;
  void release(Point stage) override;
  bool wheel(Instance* under, int32_t lines) override;
  CursorKind cursorAt(Point stage) override;
  void boundsChanged(Instance& field) override;
  void frame(int32_t now) override;
  bool selection(const Instance& field, int32_t& anchor, int32_t& caret) override;
  void select(Instance& field, int32_t anchor, int32_t caret) override;
  std::string variable(const Instance& field) override;

  // TextContentBuilder
  bool build(Instance& instance, const Character& character, ShapeBuilder& builder, const ShapeBuildParams& params,
             InstanceGeometry& out) override;

  // Where the fields report to scripts and ask for their variables (null:
  // nowhere; the scripts are told with attached()).
  void setScripts(TextFieldScripts* scripts);

  DeviceFontService* fonts() { return fonts_; }
  Player& player() { return player_; }
  // The fields, in the order they were placed.
  const std::vector<TextField*>& fields() const { return fields_; }
  // The insert/overwrite state of this player's fields, which the Insert
  // key toggles.
  bool overwrite() const { return overwrite_; }
  // The field changed: redraw it and report scroll changes.
  void changed(TextField& field);
  // The text a bound field gets from its variable, read now.
  void pullVariable(TextField& field);
  void pushVariable(TextField& field);
  void forget(TextField& field);

 private:
  bool caretShown(TextField& field) const;
  void checkScroller(TextField& field);
  void notifyChanged(TextField& field);
  Point toField(Instance& field, Point stage) const;
  void autoScroll();
  void followLink(Point stage);
  // The field under a stage point and the format of its character there
  // (null when no character is there).
  TextField* fieldAt(Point stage, const CharFormat** format);

  Player& player_;
  DeviceFontService* fonts_;
  TextFieldSettings settings_;
  TextFieldScripts noScripts_;
  TextFieldScripts* scripts_ = &noScripts_;
  std::vector<TextField*> fields_;
  std::u16string clipboard_;  // the host clipboard's stand-in
  bool overwrite_ = false;
  TextField* selecting_ = nullptr;
  int32_t caretStart_ = 0;
  int32_t lastPressTime_ = INT32_MIN / 2;
  Point lastPress_;
  int32_t lastAutoScroll_ = 0;
  int32_t now_ = 0;
  bool caretOn_ = true;
};

}  // namespace lumora
