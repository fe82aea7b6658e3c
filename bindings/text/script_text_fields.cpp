/*
 * Turns text-field events into calls on script objects. Focus, change and scroll events look up a
 * handler by name on the instance's script object and call it. Variable binding reads and writes
 * through the parent timeline's name scope, and followed links become getUrl requests. For style
 * sheets, the sheet value is kept in the clip's keptValue and the field gets a SheetStyles
 * adapter, so layout asks styleOfSheet for the sheet's derived formats. setStyleSheet and
 * styleSheetChanged read the field's source again as HTML and report the change to TextFields.
 */
#include "bindings/text/script_text_fields.h"

#include <span>
#include <vector>

#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "bindings/text/style_sheet_natives.h"
#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/atom.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"
#include "script/vm/variables.h"
#include "text/text_field.h"
#include "text/text_fields.h"

namespace lumora {

namespace {

// A field's view of its style sheet: the sheet's derived TextFormats.
class SheetStyles final : public HtmlStyles {
 public:
  // Holds only a raw pointer to the sheet; while the adapter is installed, the clip's keptValue
  // holds the same sheet as a script value.
  SheetStyles(ScriptRuntime& rt, ScriptObject* sheet) : rt_(rt), sheet_(sheet) {}
  // Each lookup reads the sheet's current _styles, so edits to the sheet show on the next read
  // without rebuilding the adapter.
  const TextFormatRecord* style(std::string_view selector) override { return styleOfSheet(rt_, sheet_, selector); }
  // Lets styleSheetChanged match fields to the sheet that changed.
  ScriptObject* sheet() const { return sheet_; }

 private:
  ScriptRuntime& rt_;
  ScriptObject* sheet_;
};

// Calls a handler method of an instance's script object, if it has one.
void callHandler(Instance& instance, const char* name, std::span<const ScriptValue> args) {
  // Nothing is called for an instance without a clip or script object, or when the named member is
  // missing or not an object.
  InstanceClip* clip = InstanceClip::of(&instance);
  if (!clip || !clip->scriptObject()) return;
  ScriptRuntime& rt = clip->runtime();
  AtomRef atom = Atom::intern(name);
  ScriptValue self = ScriptValue::clip(clip);
  ScriptValue handler;
  if (!clip->scriptObject()->get(rt, atom.get(), handler, false) || !handler.isObject()) return;
  ScriptValue result;
  // The handler's result is discarded; the clip is passed as the call's target.
  callFunction(rt, handler, self, args, result, clip);
}

// A null instance, or one without a clip, gives null rather than undefined, so handlers see null
// for a missing focus partner.
ScriptValue clipValue(Instance* i) {
  InstanceClip* clip = InstanceClip::of(i);
  return clip ? ScriptValue::clip(clip) : ScriptValue::null();
}

}  // namespace

void ScriptTextFields::detach() {
  // The destructor calls this, so the fields stop reaching this object once it is destroyed.
  if (fields_) fields_->setScripts(nullptr);
}

void ScriptTextFields::fieldMade(TextField& field) { addTextFieldProperties(field); }

// ---- variables ----

bool ScriptTextFields::bindsVariables(TextField& field) {
  // Binding needs a parent clip, because the variable is looked up in that timeline's scope.
  return InstanceClip::of(field.instance().parent) != nullptr;
}

std::u16string ScriptTextFields::variableText(TextField& field) {
  InstanceClip* parent = InstanceClip::of(field.instance().parent);
  if (!parent) return {};
  ScriptRuntime& rt = parent->runtime();
  // An undefined variable shows as empty text; any other value goes through toScriptString.
  ScriptValue v = lookupVariable(rt, NameScope{nullptr, parent}, field.variable);
  std::u16string text;
  if (!v.isUndefined()) {
    ScriptStringRef s = toScriptString(rt, v);
    if (s) text = s->units();
  }
  return text;
}

void ScriptTextFields::setVariableText(TextField& field, const std::u16string& text) {
  InstanceClip* parent = InstanceClip::of(field.instance().parent);
  if (!parent) return;
  // The string flag follows the field's version and is set below 6, the same rule text16 uses in
  // the property natives.
  setVariable(parent->runtime(), NameScope{nullptr, parent}, field.variable,
              ScriptValue::string(ScriptString::fromUnits(text, field.version() < 6)));
}

// "<variable>_changed" names a frame whose actions run now, or else a
// function of the field's timeline.
void ScriptTextFields::variableChanged(TextField& field) {
  InstanceClip* parent = InstanceClip::of(field.instance().parent);
  if (!parent) return;
  const std::string name = field.variable + "_changed";
  MovieClip* clip = nullptr;
  std::vector<std::span<const uint8_t>> lists;
  // A frame named "<variable>_changed" takes precedence. A handler function with that name is
  // tried only when no frame is found or it resolves no clip.
  if (parent->scripts().frameActions(parent, name, clip, lists) && clip) {
    parent->scripts().interpreter().runCalledLists(clip, lists);
  } else {
    // The handler runs on the parent timeline, not on the field, and gets no arguments.
    callHandler(parent->instance(), name.c_str(), {});
  }
}

// ---- events ----

void ScriptTextFields::textChanged(TextField& field) {
  // The field passes its own clip as the single argument.
  ScriptValue self = clipValue(&field.instance());
  callHandler(field.instance(), "onChanged", std::span<const ScriptValue>(&self, 1));
}

void ScriptTextFields::scrolled(TextField& field) {
  ScriptValue self = clipValue(&field.instance());
  callHandler(field.instance(), "onScroller", std::span<const ScriptValue>(&self, 1));
}

void ScriptTextFields::focusLost(Instance& field, Instance* to) {
  // The argument is the instance taking focus, or null.
  ScriptValue next = clipValue(to);
  callHandler(field, "onKillFocus", std::span<const ScriptValue>(&next, 1));
}

void ScriptTextFields::focusGained(Instance& field, Instance* from) {
  ScriptValue old = clipValue(from);
  callHandler(field, "onSetFocus", std::span<const ScriptValue>(&old, 1));
}

// The URL goes the way getURL sends it, from the field's timeline.
void ScriptTextFields::linkFollowed(TextField& field, const std::string& url, const std::string& target) {
  InstanceClip* clip = InstanceClip::of(&field.instance());
  if (!clip) return;
  UrlRequest request;
  request.url = url;
  request.target = target;
  // The request carries the parent timeline as its clip, while getUrl is reached through the field
  // clip's scripts.
  request.clip = InstanceClip::of(field.instance().parent);
  clip->scripts().getUrl(request);
}

// ---- style sheets ----

ScriptValue styleSheetOf(TextField& field) {
  InstanceClip* clip = InstanceClip::of(&field.instance());
  // Gives undefined when the field has no styles, whatever keptValue holds.
  return clip && field.styles ? clip->keptValue : ScriptValue();
}

void setStyleSheet(TextFields& fields, TextField& field, const ScriptValue& sheet) {
  InstanceClip* clip = InstanceClip::of(&field.instance());
  if (!clip) return;
  // Any non-object removes the sheet: the styles, source text and kept value all go, and the field
  // is reported as changed.
  if (!sheet.isObject()) {
    field.styles.reset();
    field.sourceText.clear();
    clip->keptValue.clear();
    fields.changed(field);
    return;
  }
  // The content is read again with the sheet: the source text it was set
  // with, or else what the field shows, as HTML.
  const std::u16string source = field.styles ? field.sourceText : field.html();
  clip->keptValue = sheet;
  // The adapter is installed before readAsHtml, so the new content is read with the new sheet's
  // formats.
  field.styles = std::make_unique<SheetStyles>(clip->runtime(), sheet.asObject());
  field.readAsHtml(source);
  fields.changed(field);
}

void styleSheetChanged(TextFields& fields, ScriptObject* sheet) {
  // The loop walks a copy of the field list.
  const std::vector<TextField*> all = fields.fields();
  for (TextField* f : all) {
    auto* styles = dynamic_cast<SheetStyles*>(f->styles.get());
    // The dynamic_cast skips fields whose styles are not a sheet adapter, as well as fields using
    // another sheet.
    if (!styles || styles->sheet() != sheet) continue;
    f->readAsHtml(f->sourceText);
    fields.changed(*f);
  }
}

}  // namespace lumora
