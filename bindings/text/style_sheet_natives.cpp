// TextField.StyleSheet (native class 113). A sheet keeps `_css`, the style
// objects by selector as scripts set them, and `_styles`, the TextFormat
// objects derived from them, which fields read their HTML with. The
// prototype's methods work through `this`, so a script that replaces
// `transform` or `update` on a sheet changes what the others do.
#include <string>
#include <vector>

#include "core/player/player.h"
#include "script/vm/array_object.h"
#include "script/vm/atom.h"
#include "script/vm/conversions.h"
#include "bindings/loading/data_load_natives.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/native_arguments.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"
#include "text/css_parser.h"
#include "bindings/text/script_text_fields.h"
#include "bindings/text/style_sheet_natives.h"
#include "text/text_fields.h"
#include "bindings/text/text_format_natives.h"

namespace lumora {

namespace {

// These numbers must match the class's native table. Transform, parseCSSInternal,
// parseCSSFontFamily and parseColor work without a sheet as this; all the others need one.
enum Method {
  kConstruct = 0,
  kGetStyle = 1,
  kSetStyle = 2,
  kClear = 3,
  kGetStyleNames = 4,
  kDoTransform = 5,
  kTransform = 6,
  kParseCss = 7,
  kParse = 8,
  kOnData = 9,
  kUpdate = 100,
  kParseCssInternal = 101,
  kParseCssFontFamily = 102,
  kParseColor = 103,
};

// Interned once and kept for the life of the process, so repeated lookups do not intern again.
Atom* cssName() {
  static AtomRef name = Atom::intern("_css");
  return name.get();
}

Atom* stylesName() {
  static AtomRef name = Atom::intern("_styles");
  return name.get();
}

// A member that is not an object gives null.
ScriptObject* member(ScriptRuntime& rt, ScriptObject* o, Atom* name) {
  ScriptValue v = o->get(rt, name);
  return v.isObject() ? v.asObject() : nullptr;
}

// Built through the constructor found under the name Object; gives null if none is made.
ScriptValue newPlainObject(ScriptRuntime& rt) {
  ScriptObject* o = newObject(rt, Atom::intern("Object").get());
  return o ? ScriptValue::object(o) : ScriptValue::null();
}

// A new object with the members of `from`, or null when it is no object.
ScriptValue shallowCopy(ScriptRuntime& rt, const ScriptValue& from) {
  ScriptObject* source = from.isObject() ? from.asObject() : nullptr;
  if (!source) return ScriptValue::null();
  ScriptValue copy = newPlainObject(rt);
  if (!copy.isObject()) return copy;
  // Copies one level only, so member objects are shared between source and copy.
  for (const AtomRef& name : source->enumerate(rt)) copy.asObject()->put(rt, name.get(), source->get(rt, name.get()));
  return copy;
}

// The method is looked up by name on the object, so whatever the object now holds under that name
// is what runs.
ScriptValue call(ScriptRuntime& rt, ScriptObject* self, const char* method, std::span<const ScriptValue> args) {
  AtomRef name = Atom::intern(method);
  ScriptValue result;
  callMethod(rt, ScriptValue::object(self), name.get(), args, result);
  return result;
}

// Both members are DontEnum, so enumerating a sheet does not show them; clear reuses this to
// replace them with fresh empty objects.
void construct(ScriptRuntime& rt, ScriptObject* self) {
  self->setKind(kStyleSheetObject);
  self->define(rt, cssName(), newPlainObject(rt), kDontEnum);
  self->define(rt, stylesName(), newPlainObject(rt), kDontEnum);
}

// A sheet whose _css is missing or not an object is constructed again on demand, and this also
// empties _styles.
ScriptObject* cssOf(ScriptRuntime& rt, ScriptObject* self) {
  if (ScriptObject* css = member(rt, self, cssName())) return css;
  construct(rt, self);
  return member(rt, self, cssName());
}

// The style object's members as declarations, for the mapping.
CssDeclarations declarationsOf(ScriptRuntime& rt, ScriptObject* style) {
  CssDeclarations out;
  for (const AtomRef& name : style->enumerate(rt)) {
    out.emplace_back(std::string(name->name()), utf8Of(rt, style->get(rt, name.get())));
  }
  return out;
}

// Handles one selector: reads _css[name], passes it to the sheet's transform, and stores whatever
// transform returns in _styles[name], where styleOfSheet reads it.
void doTransform(ScriptRuntime& rt, ScriptObject* self, const ScriptValue& name) {
  ScriptObject* css = cssOf(rt, self);
  ScriptObject* styles = member(rt, self, stylesName());
  if (!css || !styles) return;
  // One key serves both objects, so _css and _styles stay aligned by selector.
  AtomRef key = toKey(rt, name);
  ScriptValue style = css->get(rt, key.get());
  ScriptValue transformed = call(rt, self, "transform", std::span<const ScriptValue>(&style, 1));
  styles->put(rt, key.get(), transformed);
}

// The object of style objects, or null on a syntax error.
ScriptValue parseCssInternal(ScriptRuntime& rt, const ScriptValue& source) {
  CssStyles parsed;
  // A failed parse returns null before anything is created.
  if (!parseCss(utf8Of(rt, source), parsed)) return ScriptValue::null();
  ScriptValue result = newPlainObject(rt);
  if (!result.isObject()) return result;
  for (const auto& [selector, declarations] : parsed) {
    ScriptValue style = newPlainObject(rt);
    // If an allocation fails partway, the selectors built so far are still returned.
    if (!style.isObject()) break;
    for (const auto& [name, value] : declarations) {
      AtomRef n = Atom::intern(name);
      style.asObject()->put(rt, n.get(), utf8Value(rt, value));
    }
    AtomRef s = Atom::intern(selector);
    result.asObject()->put(rt, s.get(), style);
  }
  return result;
}

bool parseCssText(ScriptRuntime& rt, ScriptObject* self, const ScriptValue& source) {
  // Goes through the script-visible parseCSSInternal, so a replaced parser is used. A non-object
  // result counts as failure and leaves _css untouched.
  ScriptValue parsed = call(rt, self, "parseCSSInternal", std::span<const ScriptValue>(&source, 1));
  ScriptObject* styles = parsed.isObject() ? parsed.asObject() : nullptr;
  if (!styles) return false;
  ScriptObject* css = cssOf(rt, self);
  if (!css) return false;
  for (const AtomRef& name : styles->enumerate(rt)) {
    // Selectors already in _css but absent from the new text are kept, while parsed selectors
    // replace their entries with copies.
    css->put(rt, name.get(), shallowCopy(rt, styles->get(rt, name.get())));
    ScriptValue selector = utf8Value(rt, name->name());
    doTransform(rt, self, selector);
  }
  // update runs once after all selectors, not once per selector.
  call(rt, self, "update", {});
  return true;
}

// The end of a load: onLoad(false) without text, otherwise `loaded` is
// what parsing the text gave, and onLoad hears it.
void onData(ScriptRuntime& rt, ScriptObject* self, const ScriptValue& source) {
  static AtomRef loaded = Atom::intern("loaded");
  ScriptValue ok = ScriptValue::boolean(false);
  // An undefined source means the load gave no text; loaded is then left unwritten.
  if (!source.isUndefined()) {
    ok = call(rt, self, "parse", std::span<const ScriptValue>(&source, 1));
    self->put(rt, loaded.get(), ok);
  }
  call(rt, self, "onLoad", std::span<const ScriptValue>(&ok, 1));
}

// Fields are found through the clip of the native call's target; without that clip or without text
// fields, nothing is read again.
void update(NativeCallRecord& c, ScriptObject* self) {
  InstanceClip* clip = InstanceClip::of(c.target);
  if (!clip) return;
  if (TextFields* fields = clip->scripts().textFields()) styleSheetChanged(*fields, self);
}

}  // namespace

void styleSheetNatives(NativeCallRecord& c) {
  c.result.clear();
  ScriptRuntime& rt = c.rt;
  ScriptObject* self = c.thisValue.asObject();
  const ScriptValue& a0 = argumentAt(c, 0);
  // This first switch handles the natives that do not use this, so they work even when this is not
  // an object.
  switch (c.method) {
    case kParseCssInternal: c.result = parseCssInternal(rt, a0); return;
    case kParseCssFontFamily: c.result = utf8Value(rt, cssFontFamily(utf8Of(rt, a0))); return;
    case kParseColor: {
      uint32_t rgb = 0;
      // Gives null when the colour text does not parse, otherwise the colour as a number.
      c.result = cssColor(utf8Of(rt, a0), rgb) ? ScriptValue::number(rgb) : ScriptValue::null();
      return;
    }
    case kTransform: {
      ScriptObject* style = a0.isObject() ? a0.asObject() : nullptr;
      // Maps the style's declarations to a TextFormat object; a style that is not an object gives
      // null.
      c.result = style ? makeTextFormatObject(rt, cssToTextFormat(declarationsOf(rt, style))) : ScriptValue::null();
      return;
    }
    default: break;
  }
  // The remaining methods need a sheet object as this.
  if (!self) return;
  switch (c.method) {
    case kConstruct: construct(rt, self); return;
    case kGetStyle: {
      ScriptObject* css = cssOf(rt, self);
      AtomRef key = toKey(rt, a0);
      // Returns a copy, so changing the result does not change the sheet until setStyle is called.
      c.result = css ? shallowCopy(rt, css->get(rt, key.get())) : ScriptValue::null();
      return;
    }
    case kSetStyle: {
      ScriptObject* css = cssOf(rt, self);
      if (!css) return;
      AtomRef key = toKey(rt, a0);
      // A copy is stored, so later edits to the passed object do not reach the sheet.
      css->put(rt, key.get(), shallowCopy(rt, argumentAt(c, 1)));
      doTransform(rt, self, a0);
      call(rt, self, "update", {});
      return;
    }
    case kClear:
      // Replaces both _css and _styles with empty objects, then lets fields read their content
      // again.
      construct(rt, self);
      call(rt, self, "update", {});
      return;
    case kGetStyleNames: {
      std::vector<ScriptValue> names;
      if (ScriptObject* css = cssOf(rt, self)) {
        for (const AtomRef& name : css->enumerate(rt)) names.push_back(utf8Value(rt, name->name()));
      }
      c.result = makeArray(rt, names);
      return;
    }
    case kDoTransform: doTransform(rt, self, a0); return;
    case kParseCss:
    // parseCSS and parse share one path and return whether parsing succeeded.
    case kParse: c.result = ScriptValue::boolean(parseCssText(rt, self, a0)); return;
    case kOnData: onData(rt, self, a0); return;
    case kUpdate: update(c, self); return;
    default: return;
  }
}

// SheetStyles calls this on each lookup, and the selector is interned on every call.
const TextFormatRecord* styleOfSheet(ScriptRuntime& rt, ScriptObject* sheet, std::string_view selector) {
  ScriptObject* styles = sheet ? member(rt, sheet, stylesName()) : nullptr;
  if (!styles) return nullptr;
  AtomRef name = Atom::intern(selector);
  return textFormatRecordOf(styles->get(rt, name.get()));
}

}  // namespace lumora
