#include "text/text_fields.h"

#include <algorithm>

#include "core/movie/character.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "base/rect.h"
#include "script/vm/atom.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "script/vm/action_interpreter.h"
#include "bindings/player_scripts.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"
#include "script/vm/variables.h"
#include "text/static_text.h"
#include "bindings/text/style_sheet_natives.h"
#include "bindings/text/text_format_natives.h"
#include "text/text_field.h"
#include "text/text_field_drawing.h"

namespace lumora {

namespace {

// A field's view of its style sheet: the sheet's derived TextFormats.
class SheetStyles final : public HtmlStyles {
 public:
  SheetStyles(ScriptRuntime& rt, ScriptObject* sheet) : rt_(rt), sheet_(sheet) {}
  const TextFormatRecord* style(std::string_view selector) override { return styleOfSheet(rt_, sheet_, selector); }
  ScriptObject* sheet() const { return sheet_; }

 private:
  ScriptRuntime& rt_;
  ScriptObject* sheet_;
};

bool isField(const Instance* i) { return i && i->character && i->character->kind == CharacterKind::EditText; }

// Calls a handler method of an instance's script object, if it has one.
void callHandler(Instance& instance, const char* name, std::span<const ScriptValue> args) {
  InstanceClip* clip = InstanceClip::of(&instance);
  if (!clip || !clip->scriptObject()) return;
  ScriptRuntime& rt = clip->runtime();
  AtomRef atom = Atom::intern(name);
  ScriptValue self = ScriptValue::clip(clip);
  ScriptValue handler;
  if (!clip->scriptObject()->get(rt, atom.get(), handler, false) || !handler.isObject()) return;
  ScriptValue result;
  callFunction(rt, handler, self, args, result, clip);
}

ScriptValue clipValue(Instance* i) {
  InstanceClip* clip = InstanceClip::of(i);
  return clip ? ScriptValue::clip(clip) : ScriptValue::null();
}

}  // namespace

TextFields::TextFields(Player& player, DeviceFontService* fonts, TextFieldSettings settings)
    : player_(player), fonts_(fonts), settings_(settings) {}

TextFields::~TextFields() {
  for (TextField* f : fields_) f->owner = nullptr;
}

TextFields* TextFields::of(Player& player) { return dynamic_cast<TextFields*>(&player.textFields()); }

void TextFields::forget(TextField& field) {
  fields_.erase(std::remove(fields_.begin(), fields_.end(), &field), fields_.end());
  if (selecting_ == &field) selecting_ = nullptr;
}

void TextFields::fieldPlaced(Instance& instance) {
  auto field = std::make_unique<TextField>(instance, fonts_);
  field->limits.maxLength = settings_.maxFieldLength;
  field->owner = this;
  field->clipboard = &clipboard_;
  fields_.push_back(field.get());
  TextField& f = *field;
  instance.extension = std::move(field);
  f.define(*instance.character);
  addTextFieldProperties(f);
  // The initial text, when the tag has one, becomes the variable's value;
  // otherwise the field shows what the variable holds.
  if (!f.variable.empty()) {
    if (f.flags & kEditHasText) {
      pushVariable(f);
    } else {
      pullVariable(f);
    }
  }
  changed(f);
}

bool TextFields::focusable(const Instance& instance) {
  TextField* f = textFieldOf(const_cast<Instance*>(&instance));
  return f && f->editable();
}

void TextFields::boundsChanged(Instance& field) {
  if (TextField* f = textFieldOf(&field)) changed(*f);
}

void TextFields::changed(TextField& field) {
  field.layout();
  player_.displayList().markChanged(field.instance());
  checkScroller(field);
}

// onScroller: when scroll, maxscroll, hscroll or maxhscroll differ from what
// was last reported (version 6 and later).
void TextFields::checkScroller(TextField& field) {
  if (field.version() < 6) return;
  const ScrollSnapshot now{field.scroll, field.maxScroll(), field.hscroll, field.maxHScroll()};
  if (now == field.reported) return;
  const bool first = !field.reportedOnce;
  field.reported = now;
  field.reportedOnce = true;
  if (first) return;
  ScriptValue self = clipValue(&field.instance());
  callHandler(field.instance(), "onScroller", std::span<const ScriptValue>(&self, 1));
}

// ---- style sheets ----

ScriptValue TextFields::styleSheetOf(TextField& field) {
  InstanceClip* clip = InstanceClip::of(&field.instance());
  return clip && field.styles ? clip->keptValue : ScriptValue();
}

void TextFields::setStyleSheet(TextField& field, const ScriptValue& sheet) {
  InstanceClip* clip = InstanceClip::of(&field.instance());
  if (!clip) return;
  if (!sheet.isObject()) {
    field.styles.reset();
    field.sourceText.clear();
    clip->keptValue.clear();
    changed(field);
    return;
  }
  // The content is read again with the sheet: the source text it was set
  // with, or else what the field shows, as HTML.
  const std::u16string source = field.styles ? field.sourceText : field.html();
  clip->keptValue = sheet;
  field.styles = std::make_unique<SheetStyles>(clip->runtime(), sheet.asObject());
  field.readAsHtml(source);
  changed(field);
}

void TextFields::styleSheetChanged(ScriptObject* sheet) {
  const std::vector<TextField*> fields = fields_;
  for (TextField* f : fields) {
    auto* styles = dynamic_cast<SheetStyles*>(f->styles.get());
    if (!styles || styles->sheet() != sheet) continue;
    f->readAsHtml(f->sourceText);
    changed(*f);
  }
}

// ---- variables ----

void TextFields::pullVariable(TextField& field) {
  InstanceClip* parent = InstanceClip::of(field.instance().parent);
  if (!parent || field.variable.empty()) return;
  ScriptRuntime& rt = parent->runtime();
  ScriptValue v = lookupVariable(rt, NameScope{nullptr, parent}, field.variable);
  std::u16string text;
  if (!v.isUndefined()) {
    ScriptStringRef s = toScriptString(rt, v);
    if (s) text = s->units();
  }
  if (field.variableShown && text == field.shownVariableText) return;
  field.variableShown = true;
  field.shownVariableText = text;
  if (text != field.textValue()) {
    field.setText(text, true);
    changed(field);
  }
}

void TextFields::pushVariable(TextField& field) {
  InstanceClip* parent = InstanceClip::of(field.instance().parent);
  if (!parent || field.variable.empty()) return;
  ScriptRuntime& rt = parent->runtime();
  const std::u16string text = field.textValue();
  field.shownVariableText = text;
  field.variableShown = true;
  setVariable(rt, NameScope{nullptr, parent}, field.variable,
              ScriptValue::string(ScriptString::fromUnits(text, field.version() < 6)));
}

// The change notification: the variable, its "_changed" handler, onChanged.
void TextFields::notifyChanged(TextField& field) {
  if (!field.variable.empty()) {
    pushVariable(field);
    // "<variable>_changed" names a frame whose actions run now, or else a
    // function of the field's timeline.
    if (InstanceClip* parent = InstanceClip::of(field.instance().parent)) {
      const std::string name = field.variable + "_changed";
      MovieClip* clip = nullptr;
      std::vector<std::span<const uint8_t>> lists;
      if (parent->scripts().frameActions(parent, name, clip, lists) && clip) {
        parent->scripts().interpreter().runCalledLists(clip, lists);
      } else {
        callHandler(parent->instance(), name.c_str(), {});
      }
    }
  }
  if (field.version() >= 6) {
    ScriptValue self = clipValue(&field.instance());
    callHandler(field.instance(), "onChanged", std::span<const ScriptValue>(&self, 1));
  }
}

// ---- keys and focus ----

bool TextFields::key(Instance& instance, const KeyEvent& event) {
  TextField* f = textFieldOf(&instance);
  if (!f) return false;
  const std::u16string before = f->plainText();
  const bool special = event.special && event.code < 32 && event.code != 0;
  if (!f->key(event.code, special || event.code == 13 || event.code == 8, event.shift, event.control)) return false;
  caretStart_ = now_;
  changed(*f);
  if (f->plainText() != before) notifyChanged(*f);
  return true;
}

void TextFields::focusMoved(Instance* from, Instance* to) {
  caretStart_ = now_;
  if (isField(from)) {
    player_.displayList().markChanged(*from);
    ScriptValue next = clipValue(to);
    callHandler(*from, "onKillFocus", std::span<const ScriptValue>(&next, 1));
  }
  if (isField(to)) {
    player_.displayList().markChanged(*to);
    ScriptValue old = clipValue(from);
    callHandler(*to, "onSetFocus", std::span<const ScriptValue>(&old, 1));
  }
}

bool TextFields::selection(const Instance& instance, int32_t& anchor, int32_t& caret) {
  TextField* f = textFieldOf(const_cast<Instance*>(&instance));
  if (!f) return false;
  anchor = f->anchor();
  caret = f->caret();
  return true;
}

void TextFields::select(Instance& instance, int32_t anchor, int32_t caret) {
  TextField* f = textFieldOf(&instance);
  if (!f) return;
  f->setSelection(anchor, caret);
  caretStart_ = now_;
  changed(*f);
}

std::string TextFields::variable(const Instance& instance) {
  TextField* f = textFieldOf(const_cast<Instance*>(&instance));
  return f ? f->variable : std::string();
}

bool TextFields::caretShown(TextField& field) const {
  if (player_.input().focus() != &field.instance() || !field.editable() || !field.selectable()) return false;
  return caretOn_;
}

// ---- mouse ----

Point TextFields::toField(Instance& field, Point stage) const {
  return transformPoint(invert(matrixToStage(field)), stage);
}

// A press on a linked character sends its URL the way getURL does, to the
// link's target or "_self".
void TextFields::followLink(Point stage) {
  TextField* under = nullptr;
  for (TextField* f : fields_) {
    Instance& i = f->instance();
    if (i.visible && i.depth >= 0 && rectContains(i.bounds, toField(i, stage))) under = f;
  }
  if (!under) return;
  const int32_t at = under->characterAt(toField(under->instance(), stage));
  if (at < 0) return;
  const CharFormat& format = under->formatAt(at);
  if (format.url.empty()) return;
  InstanceClip* clip = InstanceClip::of(&under->instance());
  if (!clip) return;
  // The request may run scripts that remove the field: copy what it needs.
  const std::string url = format.url;
  const std::string target = format.target.empty() ? "_self" : format.target;
  UrlRequest request;
  request.url = url;
  request.target = target;
  request.clip = InstanceClip::of(under->instance().parent);
  clip->scripts().getUrl(request);
}

Instance* TextFields::press(Point stage, bool shift) {
  followLink(stage);
  // The topmost selectable field under the point: later siblings and
  // children lie above.
  TextField* hit = nullptr;
  for (TextField* f : fields_) {
    Instance& i = f->instance();
    if (!i.visible || !f->selectable() || i.depth < 0) continue;
    if (!rectContains(i.bounds, toField(i, stage))) continue;
    hit = f;  // placement order approximates stacking order
  }
  if (!hit) return nullptr;
  // A second press at the same point within the double-click time selects
  // the word around the caret.
  const bool doubleClick = stage == lastPress_ && now_ - lastPressTime_ <= settings_.doubleClickMs;
  lastPress_ = stage;
  lastPressTime_ = now_;
  if (doubleClick) {
    hit->selectWord();
    changed(*hit);
    return &hit->instance();
  }
  const int32_t at = hit->positionAt(toField(hit->instance(), stage));
  hit->setSelection(shift ? hit->anchor() : at, at);
  selecting_ = hit;
  caretStart_ = now_;
  changed(*hit);
  return &hit->instance();
}

void TextFields::drag(Point stage) {
  if (!selecting_) return;
  selecting_->setSelection(selecting_->anchor(), selecting_->positionAt(toField(selecting_->instance(), stage)));
  changed(*selecting_);
}

void TextFields::release(Point stage) {
  drag(stage);
  selecting_ = nullptr;
}

bool TextFields::wheel(Instance* under, int32_t lines) {
  for (Instance* i = under; i; i = i->parent) {
    TextField* f = textFieldOf(i);
    if (!f || !f->mouseWheelEnabled) continue;
    f->setScroll(f->scroll - lines);
    changed(*f);
    return true;
  }
  return false;
}

void TextFields::frame(int32_t now) {
  now_ = now;
  const bool on = ((now - caretStart_) / std::max(1, settings_.caretPeriodMs)) % 2 == 0;
  if (on != caretOn_) {
    caretOn_ = on;
    if (TextField* f = textFieldOf(player_.input().focus())) player_.displayList().markChanged(f->instance());
  }
  const std::vector<TextField*> fields = fields_;
  for (TextField* f : fields) {
    if (!f->variable.empty()) pullVariable(*f);
  }
  autoScroll();
}

// While selecting with the pointer outside the text area, at most once per
// period: a line up or down, or a horizontal step, then the selection
// follows the pointer.
void TextFields::autoScroll() {
  if (!selecting_ || now_ - lastAutoScroll_ < settings_.autoScrollMs) return;
  TextField& f = *selecting_;
  const Point pointer = player_.input().pointer();
  const Point at = toField(f.instance(), player_.input().stagePoint(pointer.x, pointer.y));
  const Rect area = f.textArea();
  bool moved = false;
  if (at.y < area.ymin && f.caret() > 0 && f.scroll > 0) {
    f.setScroll(f.scroll - 1);
    moved = true;
  } else if (at.y > area.ymax && f.caret() < f.length() && f.scroll < f.maxScroll() - 1) {
    f.setScroll(f.scroll + 1);
    moved = true;
  } else if (!(f.flags & kEditWordWrap) && at.x > area.xmax) {
    f.setHScroll(f.hscroll + f.hStep());
    moved = true;
  } else if (!(f.flags & kEditWordWrap) && at.x < area.xmin && f.hscroll > 0) {
    f.setHScroll(f.hscroll - f.hStep());
    moved = true;
  }
  if (!moved) return;
  lastAutoScroll_ = now_;
  f.setSelection(f.anchor(), f.positionAt(at));
  changed(f);
}

// ---- drawing ----

bool TextFields::build(Instance& instance, const Character& character, ShapeBuilder& builder,
                       const ShapeBuildParams& params, InstanceGeometry& out) {
  if (character.kind == CharacterKind::StaticText) return buildStaticText(character, builder, params, out);
  TextField* f = textFieldOf(&instance);
  if (!f) return false;
  return buildEditText(*f, caretShown(*f), builder, params, out);
}

}  // namespace lumora
