// The TextField class: the getter and setter natives of the field
// properties (getter 2k + 1, setter 2k + 2 for property k), the prototype
// methods from 100, createTextField (200) and getFontList (201).
#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii_text.h"
#include "core/movie/character.h"
#include "core/stage/display_list.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "script/vm/array_object.h"
#include "script/vm/atom.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "script/vm/native_arguments.h"
#include "script/vm/native_registration.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"
#include "text/device_fonts.h"
#include "text/text_field.h"
#include "text/text_fields.h"
#include "text/text_format.h"
#include "bindings/text/text_field_natives.h"
#include "bindings/player_scripts.h"
#include "bindings/text/script_text_fields.h"
#include "bindings/text/text_format_natives.h"

namespace lumora {

namespace {

// Fields created or removed by script must have a stored depth below this; createTextField rejects
// depths at or above it.
constexpr int32_t kCreatedDepthEnd = 1064960;

// The properties in native order.
const char* const kProperties[] = {
    "scroll",   "maxscroll", "borderColor", "backgroundColor", "textColor",      "tabIndex",
    "autoSize", "text",      "type",        "htmlText",        "variable",       "hscroll",
    "maxhscroll", "maxChars", "embedFonts", "html",            "border",         "background",
    "wordWrap", "password",  "multiline",   "selectable",      "length",         "bottomScroll",
    "textWidth", "textHeight", "restrict",  "condenseWhite",   "mouseWheelEnabled", "styleSheet"};
// There are thirty properties, so getter and setter numbers run from 1 to 60.
constexpr int kPropertyCount = int(std::size(kProperties));

// Must list the same names in the same order as kProperties, because index k selects both the name
// and its natives.
enum Property {
  kScroll, kMaxScroll, kBorderColor, kBackgroundColor, kTextColor, kTabIndex, kAutoSize, kText, kType,
  kHtmlText, kVariable, kHScroll, kMaxHScroll, kMaxChars, kEmbedFonts, kHtml, kBorder, kBackground,
  kWordWrap, kPassword, kMultiline, kSelectable, kLength, kBottomScroll, kTextWidth, kTextHeight,
  kRestrict, kCondenseWhite, kMouseWheelEnabled, kStyleSheet,
};

// Accepts clip values as well as plain objects that belong to a clip; anything else gives null.
InstanceClip* clipOf(const ScriptValue& v) {
  if (v.isClip()) return InstanceClip::of(v.asClip());
  if (v.isObject()) return InstanceClip::ofObject(v.asObject());
  return nullptr;
}

// The string flag is set for movie versions below 6.
ScriptValue text16(const std::u16string& units, int version) {
  return ScriptValue::string(ScriptString::fromUnits(units, version < 6));
}

std::u16string unitsOf(ScriptRuntime& rt, const ScriptValue& v) {
  ScriptStringRef s = toScriptString(rt, v);
  return s ? s->units() : std::u16string();
}

// The comparison ignores case, so "LEFT" matches "left".
bool sameWord(ScriptRuntime& rt, const ScriptValue& v, const char* word) {
  return equalsIgnoringCase(toText(rt, v), word);
}

// For example, red 0x12, green 0x34 and blue 0x56 pack to 0x123456. colorOf unpacks with alpha
// 255, and the uint8_t casts drop any bits above 24.
uint32_t rgbOf(RgbaColor c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }
RgbaColor colorOf(uint32_t rgb) { return RgbaColor{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

// Only the seven boolean flag properties have a bit; any other k gives 0.
uint32_t flagOf(int k) {
  switch (k) {
    case kEmbedFonts: return kEditUseOutlines;
    case kHtml: return kEditHtml;
    case kBorder: return kEditBorder;
    case kBackground: return kEditBackground;
    case kWordWrap: return kEditWordWrap;
    case kPassword: return kEditPassword;
    case kMultiline: return kEditMultiline;
    default: return 0;
  }
}

ScriptValue getProperty(ScriptRuntime& rt, TextFields* fields, TextField& f, int k) {
  const int v = f.version();
  // A variable assigned earlier in the running script shows at once.
  if (fields && !f.variable.empty()) fields->pullVariable(f);
  switch (k) {
    // scroll is zero-based in the field but one-based for scripts; layout runs first so the value
    // reflects the current text.
    case kScroll: f.layout(); return ScriptValue::number(f.scroll + 1);
    case kMaxScroll: f.layout(); return ScriptValue::number(f.maxScroll());
    case kBorderColor: return ScriptValue::number(f.borderColor);
    case kBackgroundColor: return ScriptValue::number(f.backgroundColor);
    case kTextColor: return ScriptValue::number(rgbOf(f.newFormat.color));
    case kTabIndex:
      // A negative tabIndex means unset and reads as undefined.
      return f.instance().tabIndex >= 0 ? ScriptValue::number(f.instance().tabIndex) : ScriptValue();
    case kAutoSize: {
      static const char* const kNames[] = {"none", "left", "center", "right"};
      // The names are indexed by the integer value of AutoSize.
      return ScriptValue::string(ScriptString::make(kNames[int(f.autoSize)], v));
    }
    case kText: return text16(f.plainText(), v);
    // Reads the plain text when the field does not read HTML.
    case kHtmlText: return text16(f.readsHtml() ? f.textValue() : f.plainText(), v);
    case kType: return ScriptValue::string(ScriptString::make(f.flags & kEditReadOnly ? "dynamic" : "input", v));
    case kVariable:
      return f.variable.empty() ? ScriptValue::null() : ScriptValue::string(ScriptString::make(f.variable, v));
    case kHScroll: return ScriptValue::number(f.hscroll);
    case kMaxHScroll: return ScriptValue::number(f.maxHScroll());
    // A maxChars of 0 means no limit and reads as null.
    case kMaxChars: return f.maxChars ? ScriptValue::number(f.maxChars) : ScriptValue::null();
    case kSelectable: return ScriptValue::boolean(f.selectable());
    case kLength: return ScriptValue::number(f.length());
    case kBottomScroll: return ScriptValue::number(f.bottomScroll());
    // Converts twips to pixels by dividing by 20, so a text width of 2000 twips reads as 100.
    case kTextWidth: return ScriptValue::number(f.textWidth() / 20);
    case kTextHeight: return ScriptValue::number(f.textHeight() / 20);
    case kRestrict: return f.hasRestrict ? text16(f.restrict, v) : ScriptValue::null();
    case kCondenseWhite: return ScriptValue::boolean(f.condenseWhite);
    case kMouseWheelEnabled: return ScriptValue::boolean(f.mouseWheelEnabled);
    // Without TextFields, the sheet reads as undefined.
    case kStyleSheet: return fields ? styleSheetOf(f) : ScriptValue();
    // Only the seven flag properties reach this case, each reading its own bit.
    default: return ScriptValue::boolean((f.flags & flagOf(k)) != 0);
  }
}

void setProperty(ScriptRuntime& rt, TextFields* fields, TextField& f, int k, const ScriptValue& value) {
  switch (k) {
    case kScroll: {
      const double d = toNumber(rt, value);
      // NaN sets 0. Other numbers are clamped to plus or minus 1e9 before the int32 conversion,
      // then made zero-based, so 5 sets scroll 4.
      f.setScroll(std::isnan(d) ? 0 : int32_t(std::clamp(d, -1e9, 1e9)) - 1);
      break;
    }
    // Only the low 24 bits are kept, so 0x1FF0000 stores 0xFF0000.
    case kBorderColor: f.borderColor = uint32_t(toInteger(rt, value)) & 0xFFFFFF; break;
    case kBackgroundColor: f.backgroundColor = uint32_t(toInteger(rt, value)) & 0xFFFFFF; break;
    // Recolours the format for new text, the base format and every existing run.
    case kTextColor: {
      const RgbaColor c = colorOf(uint32_t(toInteger(rt, value)));
      f.newFormat.color = c;
      f.baseFormat.color = c;
      for (CharFormat& format : f.formats) format.color = c;
      break;
    }
    case kTabIndex:
      // null or undefined resets tabIndex to -1, which the getter reads as undefined.
      f.instance().tabIndex = value.isNullish() ? -1 : toInteger(rt, value);
      break;
    case kAutoSize:
      // A boolean true means left and false means none; any unrecognised string also means none.
      if (value.isBoolean()) {
        f.autoSize = toBoolean(rt, value) ? AutoSize::Left : AutoSize::None;
      } else {
        f.autoSize = sameWord(rt, value, "left")     ? AutoSize::Left
                     : sameWord(rt, value, "center") ? AutoSize::Center
                     : sameWord(rt, value, "right")  ? AutoSize::Right
                                                      : AutoSize::None;
      }
      f.dirty = true;
      break;
    case kText:
    case kHtmlText:
      // htmlText parses markup and text does not; a bound variable is then pushed so that it
      // follows the new text.
      f.setText(unitsOf(rt, value), k == kHtmlText);
      if (fields && !f.variable.empty()) fields->pushVariable(f);
      break;
    case kStyleSheet:
      if (fields) setStyleSheet(*fields, f, value);
      break;
    case kType:
      // Any word other than these two leaves the type unchanged.
      if (sameWord(rt, value, "dynamic")) f.flags |= kEditReadOnly;
      if (sameWord(rt, value, "input")) f.flags &= ~kEditReadOnly;
      break;
    case kVariable:
      // null or undefined unbinds the field; variableShown is reset before the new variable's
      // value is pulled.
      f.variable = value.isNullish() ? std::string() : toText(rt, value);
      f.variableShown = false;
      if (fields && !f.variable.empty()) fields->pullVariable(f);
      break;
    case kHScroll:
      f.flags |= kEditBackground;
      f.setHScroll(toInteger(rt, value));
      break;
    // null or undefined gives 0, meaning no limit, and negative numbers clamp to 0.
    case kMaxChars: f.maxChars = value.isNullish() ? 0 : std::max(0, toInteger(rt, value)); break;
    case kSelectable:
      if (toBoolean(rt, value)) {
        f.flags &= ~kEditNoSelect;
      } else {
        f.flags |= kEditNoSelect;
      }
      break;
    case kRestrict:
      // null or undefined removes the restriction, while an empty string is kept as a restriction.
      f.hasRestrict = !value.isNullish();
      f.restrict = f.hasRestrict ? unitsOf(rt, value) : std::u16string();
      break;
    case kCondenseWhite: f.condenseWhite = toBoolean(rt, value); break;
    case kMouseWheelEnabled: f.mouseWheelEnabled = toBoolean(rt, value); break;
    // flagOf gives the bit for each of these seven properties.
    case kEmbedFonts: case kHtml: case kBorder: case kBackground: case kWordWrap: case kPassword: case kMultiline:
      if (toBoolean(rt, value)) {
        f.flags |= flagOf(k);
      } else {
        f.flags &= ~flagOf(k);
      }
      f.dirty = true;
      break;
    // The read-only properties, such as maxscroll, length, bottomScroll, textWidth and textHeight,
    // return before the field is marked or reported.
    default: return;  // read-only
  }
  // Every accepted set marks the field dirty and reports it to TextFields.
  f.dirty = true;
  if (fields) fields->changed(f);
}

// ---- methods ----

// The range of getTextFormat and setTextFormat from the leading arguments:
// none the whole text, one the character at that index, two the range.
void rangeOf(NativeCallRecord& call, size_t count, const TextField& f, int32_t& begin, int32_t& end) {
  // For example, no arguments give 0 to the text length, (3) gives 3 to 4, and (3, 7) gives 3 to
  // 7.
  begin = 0;
  end = f.length();
  if (count >= 1) {
    begin = toInteger(call.rt, argumentAt(call, 0));
    end = begin + 1;
  }
  if (count >= 2) end = toInteger(call.rt, argumentAt(call, 1));
}

void getTextFormat(NativeCallRecord& call, TextField& f) {
  int32_t begin = 0, end = 0;
  // Only the first two arguments count toward the range.
  rangeOf(call, std::min<size_t>(call.args.size(), 2), f, begin, end);
  call.result = makeTextFormatObject(call.rt, f.rangeFormat(begin, end));
}

// setTextFormat([begin, [end,]] format).
void setTextFormat(NativeCallRecord& call, TextFields* fields, TextField& f) {
  // A field with a style sheet ignores setTextFormat, as it does setNewTextFormat, replaceSel and
  // replaceText.
  if (call.args.empty() || f.styles) return;
  // The format is always the last argument, and up to two arguments before it give the range.
  const TextFormatRecord* record = textFormatRecordOf(call.args.back());
  if (!record) return;
  int32_t begin = 0, end = 0;
  rangeOf(call, std::min<size_t>(call.args.size() - 1, 2), f, begin, end);
  f.applyFormat(*record, begin, end);
  if (fields) fields->changed(f);
}

void setNewTextFormat(NativeCallRecord& call, TextField& f) {
  const TextFormatRecord* record = f.styles ? nullptr : textFormatRecordOf(argumentAt(call, 0));
  if (!record) return;
  applyTextFormat(*record, f.newFormat);
  // Applied both to the format for newly typed characters and to the paragraph settings.
  applyTextFormat(*record, f.paragraph);
}

void replaceSel(NativeCallRecord& call, TextFields* fields, TextField& f) {
  if (!hasArgument(call, 0) || f.styles) return;
  // Inserts at the current selection.
  f.insert(unitsOf(call.rt, argumentAt(call, 0)), false);
  if (fields) fields->changed(f);
}

void replaceText(NativeCallRecord& call, TextFields* fields, TextField& f) {
  if (call.args.size() < 3 || f.styles) return;
  const int32_t begin = toInteger(call.rt, argumentAt(call, 0)), end = toInteger(call.rt, argumentAt(call, 1));
  // A negative begin, or a begin past end, is rejected.
  if (begin < 0 || begin > end) return;
  // The selection is saved and set back around the insertion, so replaceText works on a range
  // without leaving it selected.
  const int32_t anchor = f.anchor(), caret = f.caret();
  f.setSelection(begin, end);
  f.insert(unitsOf(call.rt, argumentAt(call, 2)), false);
  f.setSelection(anchor, caret);
  if (fields) fields->changed(f);
}

void removeTextField(InstanceClip& clip) {
  Instance& i = clip.instance();
  // Only fields with a parent whose depth lies in the script range are removed, so fields at other
  // depths stay.
  if (i.depth < kScriptDepthOffset || i.depth >= kCreatedDepthEnd || !i.parent) return;
  clip.player().displayList().remove(*i.parent, i.depth);
}

// A field edge in twips from pixels, held within half the 32-bit range so
// that the field's width and height, edge minus edge, fit as well.
int32_t fieldEdge(int64_t pixels) {
  // For example, 100 pixels give 2000 twips. Values beyond INT32_MAX / 2 twips are clamped, so
  // right minus left still fits in int32.
  constexpr int64_t kLimit = INT32_MAX / 2;
  return int32_t(std::clamp(pixels * 20, -kLimit, kLimit));
}

// createTextField(name, depth, x, y, width, height) on a clip.
void createTextField(NativeCallRecord& call) {
  // Works when called as a method on a clip or as a plain function, falling back to the call's
  // target.
  InstanceClip* parent = clipOf(call.thisValue);
  if (!parent) parent = InstanceClip::of(call.target);
  if (!parent || call.args.size() < 6) return;
  ScriptRuntime& rt = call.rt;
  Instance& p = parent->instance();
  // The movie comes from the parent's timeline, or else from the parent's character.
  Movie* movie = p.timeline && p.timeline->movie ? p.timeline->movie : (p.character ? p.character->movie : nullptr);
  if (!movie) return;
  // All created fields share one EditText character per movie, made on first use with no tag data.
  Character* c = movie->dictionary.findOwn(kMeasuringTextId);
  if (!c) {
    c = movie->dictionary.create(movie, kMeasuringTextId);
    if (!c) return;
    c->kind = CharacterKind::EditText;
    c->tagCode = 0;
    c->data = 0;
  }
  const double depth = toNumber(rt, argumentAt(call, 1));
  if (std::isnan(depth)) return;
  // The depth is truncated and offset, so 2.7 is stored as 2 + kScriptDepthOffset; a result out of
  // range stops the call.
  const double stored = std::trunc(depth) + kScriptDepthOffset;
  if (stored < 0 || stored >= kCreatedDepthEnd) return;
  const std::string name = toText(rt, argumentAt(call, 0));
  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasName;
  record.character = c;
  record.depth = int32_t(stored);
  // record.name points into the local string, which stays alive until place returns.
  record.name = name.c_str();
  record.version = movie->version;
  DisplayList& list = parent->player().displayList();
  // An instance already at that depth is removed first, unless it is already being removed.
  if (Instance* old = DisplayList::childAt(p, record.depth)) {
    if (!old->removing) list.remove(p, record.depth);
  }
  Instance* placed = list.place(p, record);
  TextField* f = textFieldOf(placed);
  if (!f) return;
  // Computed in 64 bits, so x + w cannot overflow before fieldEdge clamps it.
  const int64_t x = toInteger(rt, argumentAt(call, 2)), y = toInteger(rt, argumentAt(call, 3));
  const int64_t w = toInteger(rt, argumentAt(call, 4)), h = toInteger(rt, argumentAt(call, 5));
  // The edges are given as x, x + w, y and y + h, each in twips.
  placed->bounds = Rect{fieldEdge(x), fieldEdge(x + w), fieldEdge(y), fieldEdge(y + h)};
  // A new field starts as dynamic, with every other flag cleared.
  f->flags = kEditReadOnly;
  f->dirty = true;
  if (TextFields* fields = f->owner) fields->changed(*f);
}

void getFontList(NativeCallRecord& call) {
  std::vector<ScriptValue> names;
  InstanceClip* any = InstanceClip::of(call.target);
  TextFields* fields = any ? any->scripts().textFields() : nullptr;
  if (fields && fields->fonts()) {
    // The array is empty when there are no text fields or no fonts.
    for (const std::string& family : fields->fonts()->families())
      names.push_back(ScriptValue::string(ScriptString::make(family, 7)));
  }
  call.result = makeArray(call.rt, names);
}

}  // namespace

// Runs for each new field through fieldMade. Each property becomes a getter and setter pair of
// table natives, hidden from enumeration and not deletable.
void addTextFieldProperties(TextField& field) {
  InstanceClip* clip = InstanceClip::of(&field.instance());
  if (!clip || !clip->scriptObject()) return;
  ScriptRuntime& rt = clip->runtime();
  ScriptObject* object = clip->scriptObject();
  for (int k = 0; k < kPropertyCount; ++k) {
    ScriptObject* getter = makeTableNative(rt, kTextFieldNativeClass, 2 * k + 1);
    ScriptObject* setter = makeTableNative(rt, kTextFieldNativeClass, 2 * k + 2);
    // If a native cannot be made, the properties after it are not added.
    if (!getter || !setter) return;
    AtomRef name = Atom::intern(kProperties[k]);
    object->addProperty(rt, name.get(), ScriptValue::object(getter), ScriptValue::object(setter));
    object->setAttributes(name.get(), rt.version(), kDontEnum | kDontDelete, 0);
  }
}

void textFieldNatives(NativeCallRecord& call) {
  call.result.clear();
  // Methods 200 and 201 do not need a field as this; every other method does.
  if (call.method == 200) return createTextField(call);
  if (call.method == 201) return getFontList(call);
  InstanceClip* clip = clipOf(call.thisValue);
  TextField* f = clip ? textFieldOf(&clip->instance()) : nullptr;
  if (!f) return;
  TextFields* fields = f->owner;
  const int m = call.method;
  // For example, method 15 is the getter of property 7 (text) and 16 is its setter; a setter call
  // without an argument does nothing.
  if (m >= 1 && m <= 2 * kPropertyCount) {
    const int k = (m - 1) / 2;
    if (m % 2 == 1) {
      call.result = getProperty(call.rt, fields, *f, k);
    } else if (hasArgument(call, 0)) {
      setProperty(call.rt, fields, *f, k, argumentAt(call, 0));
    }
    return;
  }
  switch (m) {
    case 100: replaceSel(call, fields, *f); return;
    case 101: getTextFormat(call, *f); return;
    case 102: setTextFormat(call, fields, *f); return;
    // Works on the clip rather than the field, removing it from the display list.
    case 103: removeTextField(*clip); return;
    case 104: call.result = makeTextFormatObject(call.rt, textFormatOf(f->newFormat, f->paragraph)); return;
    case 105: setNewTextFormat(call, *f); return;
    // Gives the stored depth minus the script offset, the reverse of what createTextField adds.
    case 106: call.result = ScriptValue::number(clip->instance().depth - kScriptDepthOffset); return;
    case 107: replaceText(call, fields, *f); return;
    default: return;
  }
}

}  // namespace lumora
