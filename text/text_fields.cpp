/*
 * Keeps one TextField per placed edit text instance and drives it from the player's input, clock
 * and renderer. fieldPlaced builds each field, hands ownership to the instance's extension and
 * lists it in fields_. Every path that alters a field (keys, selection, the wheel, bounds,
 * variables) ends in changed(), which lays the field out, marks it for redraw and checks for a
 * scroll report. frame() must run each frame: it advances now_, which the caret blink,
 * double-click and auto-scroll timing all read, then pulls bound variables and scrolls an ongoing
 * pointer selection. Script calls go through scripts_, which falls back to the no-op noScripts_,
 * so it is never null.
 */
#include "text/text_fields.h"

#include <algorithm>

#include "core/movie/character.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "base/rect.h"
#include "text/static_text.h"
#include "text/text_field.h"
#include "text/text_field_drawing.h"

namespace lumora {

namespace {

// A null instance, or one without a character, is not a field.
bool isField(const Instance* i) { return i && i->character && i->character->kind == CharacterKind::EditText; }

}  // namespace

TextFields::TextFields(Player& player, DeviceFontService* fonts, TextFieldSettings settings)
    : player_(player), fonts_(fonts), settings_(settings) {}

// The scripts are detached first, so they hear attached(nullptr) while the fields still exist.
// Then each field's pointers back into this object are cleared, because the fields belong to their
// instances, not to this object.
TextFields::~TextFields() {
  setScripts(nullptr);
  for (TextField* f : fields_) {
    f->owner = nullptr;
    f->overwrite = nullptr;
  }
}

// The old scripts are told they are detached before the new ones are told they are attached. A
// null argument installs the no-op defaults.
void TextFields::setScripts(TextFieldScripts* scripts) {
  scripts_->attached(nullptr);
  scripts_ = scripts ? scripts : &noScripts_;
  scripts_->attached(this);
}

// The erase-remove idiom drops every copy of the pointer. An ongoing drag on the field ends as
// well.
void TextFields::forget(TextField& field) {
  fields_.erase(std::remove(fields_.begin(), fields_.end(), &field), fields_.end());
  if (selecting_ == &field) selecting_ = nullptr;
}

// The field is wired to the shared clipboard, the shared insert/overwrite state and the length
// limit before ownership moves to the instance. The reference f stays valid afterwards, because
// the extension now owns the object.
void TextFields::fieldPlaced(Instance& instance) {
  auto field = std::make_unique<TextField>(instance, fonts_);
  field->limits.maxLength = settings_.maxFieldLength;
  field->owner = this;
  field->clipboard = &clipboard_;
  field->overwrite = &overwrite_;
  fields_.push_back(field.get());
  TextField& f = *field;
  instance.extension = std::move(field);
  // define() runs before fieldMade, so scripts see the state read from the tag.
  f.define(*instance.character);
  scripts_->fieldMade(f);
  // The initial text, when the tag has one, becomes the variable's value;
  // otherwise the field shows what the variable holds.
  if (!f.variable.empty()) {
    if (f.flags & kEditHasText) {
      pushVariable(f);
    } else {
      pullVariable(f);
    }
  }
  // This first changed() lays the field out and records its initial scroll snapshot without
  // reporting it.
  changed(f);
}

bool TextFields::focusable(const Instance& instance) {
  TextField* f = textFieldOf(const_cast<Instance*>(&instance));
  return f && f->editable();
}

void TextFields::boundsChanged(Instance& field) {
  if (TextField* f = textFieldOf(&field)) changed(*f);
}

// Layout comes first, so that checkScroller reads maxScroll and maxHScroll for the current lines.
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
  scripts_->scrolled(field);
}

// ---- variables ----

void TextFields::pullVariable(TextField& field) {
  // This runs every frame for bound fields. The cache of the last shown text means the field is
  // rewritten only when the variable itself changes, so the user's typing is not overwritten by an
  // unchanged variable.
  if (field.variable.empty() || !scripts_->bindsVariables(field)) return;
  const std::u16string text = scripts_->variableText(field);
  if (field.variableShown && text == field.shownVariableText) return;
  field.variableShown = true;
  field.shownVariableText = text;
  // Text equal to the field's own causes neither setText nor a relayout.
  if (text != field.textValue()) {
    field.setText(text, true);
    changed(field);
  }
}

// The pushed text is recorded as shown, so the next pullVariable finds no difference and does not
// write it back.
void TextFields::pushVariable(TextField& field) {
  if (field.variable.empty() || !scripts_->bindsVariables(field)) return;
  const std::u16string text = field.textValue();
  field.shownVariableText = text;
  field.variableShown = true;
  scripts_->setVariableText(field, text);
}

// The change notification: the variable, its "_changed" handler, onChanged.
void TextFields::notifyChanged(TextField& field) {
  // The variable is written before variableChanged runs, so the handler reads the new text.
  if (!field.variable.empty()) {
    pushVariable(field);
    scripts_->variableChanged(field);
  }
  if (field.version() >= 6) scripts_->textChanged(field);
}

// ---- keys and focus ----

bool TextFields::key(Instance& instance, const KeyEvent& event) {
  TextField* f = textFieldOf(&instance);
  if (!f) return false;
  // This copy lets the check after the key tell a text edit from a caret or selection move; only
  // an edit notifies scripts.
  const std::u16string before = f->plainText();
  const bool special = event.special && event.code < 32 && event.code != 0;
  // Codes 13 and 8 are passed as special whatever event.special says. Other codes count as special
  // only when flagged and in the range 1 to 31.
  if (!f->key(event.code, special || event.code == 13 || event.code == 8, event.shift, event.control)) return false;
  // Restarting the blink phase makes the next frame show the caret right after a key.
  caretStart_ = now_;
  changed(*f);
  if (f->plainText() != before) notifyChanged(*f);
  return true;
}

// Both fields are redrawn so the caret leaves one and appears in the other. Focus moves to or from
// non-fields are ignored.
void TextFields::focusMoved(Instance* from, Instance* to) {
  caretStart_ = now_;
  if (isField(from)) {
    player_.displayList().markChanged(*from);
    scripts_->focusLost(*from, to);
  }
  if (isField(to)) {
    player_.displayList().markChanged(*to);
    scripts_->focusGained(*to, from);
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

// Only the focused, editable and selectable field shows a caret, and only in the on phase of the
// blink.
bool TextFields::caretShown(TextField& field) const {
  if (player_.input().focus() != &field.instance() || !field.editable() || !field.selectable()) return false;
  return caretOn_;
}

// ---- mouse ----

Point TextFields::toField(Instance& field, Point stage) const {
  // Bounds, text area and lines are all in the field's local space, so a stage point goes through
  // the inverse of the field-to-stage matrix.
  return transformPoint(invert(matrixToStage(field)), stage);
}

// The last listed field containing the point wins, since later placement is taken as higher.
// Unlike press, unselectable fields count here, so their links and cursor still work. *format is
// cleared before any return.
TextField* TextFields::fieldAt(Point stage, const CharFormat** format) {
  TextField* under = nullptr;
  for (TextField* f : fields_) {
    Instance& i = f->instance();
    if (i.visible && i.depth >= 0 && rectContains(i.bounds, toField(i, stage))) under = f;
  }
  *format = nullptr;
  if (!under) return nullptr;
  const int32_t at = under->characterAt(toField(under->instance(), stage));
  if (at >= 0) *format = &under->formatAt(at);
  return under;
}

// A press on a linked character sends its URL the way getURL does, to the
// link's target or "_self".
void TextFields::followLink(Point stage) {
  const CharFormat* format = nullptr;
  TextField* under = fieldAt(stage, &format);
  if (!under || !format || format->url.empty()) return;
  // The request may run scripts that remove the field: copy what it needs.
  const std::string url = format->url;
  // A link without a target opens in "_self".
  const std::string target = format->target.empty() ? "_self" : format->target;
  scripts_->linkFollowed(*under, url, target);
}

CursorKind TextFields::cursorAt(Point stage) {
  const CharFormat* format = nullptr;
  TextField* under = fieldAt(stage, &format);
  if (!under) return CursorKind::Arrow;
  if (format && !format->url.empty()) return CursorKind::Hand;
  // A link shows a hand, a selectable field a text beam, and anything else an arrow.
  return under->selectable() ? CursorKind::TextBeam : CursorKind::Arrow;
}

Instance* TextFields::press(Point stage, bool shift) {
  // The link is followed before the selection logic, and even when no selectable field is hit.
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
  // A double click selects the word without starting a drag; selecting_ is left unset.
  if (doubleClick) {
    hit->selectWord();
    changed(*hit);
    return &hit->instance();
  }
  const int32_t at = hit->positionAt(toField(hit->instance(), stage));
  // With shift, the existing anchor is kept and the selection extends; otherwise the selection
  // collapses at the pressed position.
  hit->setSelection(shift ? hit->anchor() : at, at);
  selecting_ = hit;
  caretStart_ = now_;
  changed(*hit);
  return &hit->instance();
}

void TextFields::drag(Point stage) {
  if (!selecting_) return;
  // The anchor stays put and only the caret follows the pointer.
  selecting_->setSelection(selecting_->anchor(), selecting_->positionAt(toField(selecting_->instance(), stage)));
  changed(*selecting_);
}

void TextFields::release(Point stage) {
  // A final drag to the release point comes before the drag ends.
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
  // Example: period 400 and caretStart_ 1000 give on for now 1000 to 1399, off for 1400 to 1799,
  // and so on. max(1, …) avoids a division by zero.
  const bool on = ((now - caretStart_) / std::max(1, settings_.caretPeriodMs)) % 2 == 0;
  if (on != caretOn_) {
    caretOn_ = on;
    // Only the focused field can show a caret, so only it is redrawn when the phase flips.
    if (TextField* f = textFieldOf(player_.input().focus())) player_.displayList().markChanged(f->instance());
  }
  // A copy is iterated because pulling calls into scripts and may report scrolls, which could
  // place or forget fields and change fields_ mid-loop.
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
  // The pointer is read from input, not from the last drag, so scrolling goes on while the pointer
  // rests outside the area.
  if (!selecting_ || now_ - lastAutoScroll_ < settings_.autoScrollMs) return;
  TextField& f = *selecting_;
  const Point pointer = player_.input().pointer();
  const Point at = toField(f.instance(), player_.input().stagePoint(pointer.x, pointer.y));
  const Rect area = f.textArea();
  bool moved = false;
  // Vertical movement takes priority, and only one step happens per call. A line up needs the
  // caret past the start; a line down needs the caret before the end and room to scroll.
  // Horizontal steps happen only without word wrap, and setHScroll clamps them.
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
  // The timer advances only when something moved, so a pointer that returns outside later can
  // scroll at once.
  lastAutoScroll_ = now_;
  f.setSelection(f.anchor(), f.positionAt(at));
  changed(f);
}

// ---- drawing ----

bool TextFields::build(Instance& instance, const Character& character, ShapeBuilder& builder,
                       const ShapeBuildParams& params, InstanceGeometry& out) {
  // Static text is drawn from its character alone. An edit text instance without a field draws
  // nothing and reports false.
  if (character.kind == CharacterKind::StaticText) return buildStaticText(character, builder, params, out);
  TextField* f = textFieldOf(&instance);
  if (!f) return false;
  return buildEditText(*f, caretShown(*f), builder, params, out);
}

}  // namespace lumora
