// The TextFormat class. Every object made by the constructor carries a
// TextFormatRecord as its native data and one getter/setter pair per
// property, so scripts read null for what is not defined.
#include "bindings/text/text_format_natives.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ascii_text.h"
#include "base/utf8.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "script/vm/array_object.h"
#include "script/vm/atom.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/native_arguments.h"
#include "script/vm/native_registration.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"
#include "text/text_fields.h"
#include "text/text_measure.h"

namespace lumora {

namespace {

// Kind tag set by attach and checked by dataOf; accessor calls on objects of any other kind return
// the cleared result.
constexpr uint16_t kTextFormatObject = 110;
// Lies just past accessor methods 1 to 34, so textFormatNatives tests it before that range.
constexpr int kGetTextExtent = 35;

class TextFormatData final : public NativeData {
 public:
  TextFormatRecord record;
};

// Position k gives the getter 2k + 1, the setter 2k + 2 and the kProperties entry; kColor is 2, so
// its methods are 5 and 6.
enum Property {
  kFont, kSize, kColor, kUrl, kTarget, kBold, kItalic, kUnderline, kAlign, kLeftMargin, kRightMargin, kIndent,
  kLeading, kBlockIndent, kTabStops, kBullet, kDisplay, kPropertyCount
};

struct PropertyInfo {
  const char* name;
  uint32_t bit;  // 0: always defined
};

// Indexed by Property, so the entries must stay in enum order; attach turns each name into an
// accessor property.
constexpr PropertyInfo kProperties[kPropertyCount] = {
    {"font", kFormatFont},           {"size", kFormatSize},
    {"color", kFormatColor},         {"url", kFormatUrl},
    {"target", kFormatTarget},       {"bold", kFormatBold},
    {"italic", kFormatItalic},       {"underline", kFormatUnderline},
    {"align", kFormatAlign},         {"leftMargin", kFormatLeftMargin},
    {"rightMargin", kFormatRightMargin}, {"indent", kFormatIndent},
    {"leading", kFormatLeading},     {"blockIndent", kFormatBlockIndent},
    {"tabStops", kFormatTabStops},   {"bullet", kFormatBullet},
    {"display", 0},
};

// Returns null when k is not an integer field; setProperty floors all of these at 0 except size.
int32_t TextFormatRecord::*marginOf(int k) {
  switch (k) {
    case kSize: return &TextFormatRecord::size;
    case kLeftMargin: return &TextFormatRecord::leftMargin;
    case kRightMargin: return &TextFormatRecord::rightMargin;
    case kIndent: return &TextFormatRecord::indent;
    case kLeading: return &TextFormatRecord::leading;
    case kBlockIndent: return &TextFormatRecord::blockIndent;
    default: return nullptr;
  }
}

bool TextFormatRecord::*flagOf(int k) {
  switch (k) {
    case kBold: return &TextFormatRecord::bold;
    case kItalic: return &TextFormatRecord::italic;
    case kUnderline: return &TextFormatRecord::underline;
    case kBullet: return &TextFormatRecord::bullet;
    default: return nullptr;
  }
}

std::string TextFormatRecord::*textOf(int k) {
  switch (k) {
    case kFont: return &TextFormatRecord::font;
    case kUrl: return &TextFormatRecord::url;
    case kTarget: return &TextFormatRecord::target;
    default: return nullptr;
  }
}

// Strings keep UTF-8 in the record; code-page strings of old movies are
// converted on the way in and out.
ScriptValue getProperty(ScriptRuntime& rt, const TextFormatRecord& r, int k) {
  // Display has no defined bit and is always read; the names assume TextDisplay's Block, Inline
  // and None are 0, 1 and 2.
  if (k == kDisplay) {
    static const char* const kNames[] = {"block", "inline", "none"};
    return ScriptValue::string(ScriptString::ascii(kNames[int(r.display)], rt.version()));
  }
  // Testing the bit first hides a value left in the field by a nullish set.
  if (!r.has(kProperties[k].bit)) return ScriptValue::null();
  if (auto m = marginOf(k)) return ScriptValue::number(r.*m);
  if (auto m = flagOf(k)) return ScriptValue::boolean(r.*m);
  if (auto m = textOf(k)) return utf8Value(rt, r.*m);
  switch (k) {
    case kColor: return ScriptValue::number(r.color);
    case kAlign: {
      static const char* const kNames[] = {"left", "right", "center", "justify"};
      // Values above 3 read as justify, which setAlign never stores; the table assumes kAlignLeft,
      // kAlignRight and kAlignCenter are 0, 1 and 2.
      return ScriptValue::string(ScriptString::ascii(kNames[std::min<int>(r.align, 3)], rt.version()));
    }
    case kTabStops: {
      // The array is built anew on each read, so changes to the returned array do not reach the
      // record.
      std::vector<ScriptValue> stops;
      for (int32_t s : r.tabStops) stops.push_back(ScriptValue::number(s));
      return makeArray(rt, stops);
    }
    default: return ScriptValue();
  }
}

// Matching is case-insensitive; any other word, justify included, leaves align and its bit
// unchanged.
void setAlign(ScriptRuntime& rt, TextFormatRecord& r, const ScriptValue& v) {
  const std::string word = toText(rt, v);
  const uint8_t align = equalsIgnoringCase(word, "left")     ? kAlignLeft
                        : equalsIgnoringCase(word, "right")  ? kAlignRight
                        : equalsIgnoringCase(word, "center") ? kAlignCenter
                                                             : 0xFF;
  if (align == 0xFF) return;
  r.align = align;
  r.defined |= kFormatAlign;
}

void setProperty(ScriptRuntime& rt, TextFormatRecord& r, int k, const ScriptValue& v) {
  const uint32_t bit = kProperties[k].bit;
  if (k == kAlign) return setAlign(rt, r, v);
  if (k == kDisplay) {
    const std::string word = toText(rt, v);
    // Matching is case-sensitive, unlike align: any other word, null included, gives Block, and
    // the defined mask is untouched.
    r.display = word == "inline" ? TextDisplay::Inline : word == "none" ? TextDisplay::None : TextDisplay::Block;
    return;
  }
  if (k == kTabStops) {
    // A non-nullish non-object, such as a number, changes nothing; null or undefined clears the
    // bit and keeps the stops.
    ScriptObject* list = v.isObject() ? v.asObject() : nullptr;
    if (!list) {
      if (v.isNullish()) r.defined &= ~bit;
      return;
    }
    // Lengths are kept within 0 to 65536. An empty array empties the stops but leaves the bit as
    // it was.
    const int32_t n = std::clamp(arrayLength(rt, list), 0, 1 << 16);
    r.tabStops.clear();
    for (int32_t i = 0; i < n; ++i) r.tabStops.push_back(toInteger(rt, arrayElement(rt, list, i)));
    if (n > 0) r.defined |= bit;
    return;
  }
  // Only the bit is cleared; the field keeps its old value.
  if (v.isNullish()) {
    r.defined &= ~bit;
    return;
  }
  r.defined |= bit;
  if (auto m = textOf(k)) {
    r.*m = utf8Of(rt, v);
  } else if (auto m = flagOf(k)) {
    r.*m = toBoolean(rt, v);
  } else if (k == kColor) {
    // The value is reinterpreted as unsigned, so -1 is stored as 0xFFFFFFFF.
    r.color = uint32_t(toInteger(rt, v));
  } else if (auto m = marginOf(k)) {
    const int32_t value = toInteger(rt, v);
    // leftMargin -5 is stored as 0, while size keeps negative values.
    r.*m = k == kSize ? value : std::max(0, value);
  }
}

// The kind is checked before the cast, so the native data of other classes is never treated as a
// TextFormatData.
TextFormatData* dataOf(ScriptObject* o) {
  return o && o->kind() == kTextFormatObject ? static_cast<TextFormatData*>(o->native()) : nullptr;
}

// Gives an object its record and its accessors.
TextFormatData* attach(ScriptRuntime& rt, ScriptObject* self) {
  auto data = std::make_unique<TextFormatData>();
  // The pointer is taken before ownership moves to the object, which then keeps the data alive.
  TextFormatData* raw = data.get();
  self->setNative(std::move(data));
  self->setKind(kTextFormatObject);
  for (int k = 0; k < kPropertyCount; ++k) {
    ScriptObject* getter = makeTableNative(rt, kTextFormatNativeClass, 2 * k + 1);
    ScriptObject* setter = makeTableNative(rt, kTextFormatNativeClass, 2 * k + 2);
    // If either accessor cannot be made, the loop stops, so this property and all later ones get
    // no accessors.
    if (!getter || !setter) break;
    AtomRef name = Atom::intern(kProperties[k].name);
    self->addProperty(rt, name.get(), ScriptValue::object(getter), ScriptValue::object(setter));
  }
  if (ScriptObject* extent = makeTableNative(rt, kTextFormatNativeClass, kGetTextExtent)) {
    AtomRef name = Atom::intern("getTextExtent");
    // Defined on each object and hidden from enumeration.
    self->define(rt, name.get(), ScriptValue::object(extent), kDontEnum);
  }
  return raw;
}

// new TextFormat(font, size, color, bold, italic, underline, url, target,
// align, leftMargin, rightMargin, indent, leading).
void construct(NativeCallRecord& call, ScriptObject* self) {
  if (!self) return;
  TextFormatData* data = attach(call.rt, self);
  // Argument order, unlike Property order, puts bold, italic and underline before url and target.
  static constexpr int kArguments[] = {kFont,   kSize,  kColor, kBold,       kItalic,      kUnderline, kUrl,
                                       kTarget, kAlign, kLeftMargin, kRightMargin, kIndent,  kLeading};
  for (size_t i = 0; i < std::size(kArguments); ++i) {
    const ScriptValue& v = argumentAt(call, i);
    // Missing or nullish arguments stay undefined: new TextFormat("Arial", null, 0xFF0000) defines
    // font and color, and size reads null.
    if (i < call.args.size() && !v.isNullish()) setProperty(call.rt, data->record, kArguments[i], v);
  }
}

void put(ScriptRuntime& rt, ScriptObject* o, const char* name, int32_t value) {
  AtomRef atom = Atom::intern(name);
  o->put(rt, atom.get(), ScriptValue::number(value));
}

// getTextExtent(text, [width]).
void getTextExtent(NativeCallRecord& call, const TextFormatRecord& record) {
  ScriptRuntime& rt = call.rt;
  // No text, or nullish text, leaves the result cleared and makes no object.
  if (call.args.empty() || argumentAt(call, 0).isNullish()) return;
  const ScriptStringRef text = toScriptString(rt, argumentAt(call, 0));
  const bool wrapGiven = hasArgument(call, 1);
  const int32_t wrap = wrapGiven ? toInteger(rt, argumentAt(call, 1)) : 0;
  ScriptObject* o = newObject(rt, Atom::intern("Object").get());
  if (!o) return;
  // The result is set before measuring, so without a clip or text the object still comes back,
  // with zero sizes.
  call.result = ScriptValue::object(o);
  InstanceClip* clip = InstanceClip::of(call.target);
  Movie* movie = nullptr;
  TextFields* fields = nullptr;
  if (clip) {
    const Instance& i = clip->instance();
    movie = i.timeline && i.timeline->movie ? i.timeline->movie : (i.character ? i.character->movie : nullptr);
    fields = clip->scripts().textFields();
  }
  const bool modern = rt.version() >= 7;
  const TextExtent e = text && clip ? measureText(movie, fields ? fields->fonts() : nullptr, record, text->units(), wrap)
                                    : TextExtent{};
  // Before version 7, only width and height are given, undivided.
  if (!modern) {
    put(rt, o, "width", e.width);
    put(rt, o, "height", e.height);
    return;
  }
  // The division truncates: a width of 1990 becomes 99.
  const int32_t width = e.width / 20, height = e.height / 20;
  put(rt, o, "width", width);
  put(rt, o, "height", height);
  // Gives 0 for empty text, else a nonzero given wrap width as is, else width plus 4 (99 gives
  // 103).
  put(rt, o, "textFieldWidth", width == 0 ? 0 : wrapGiven && wrap != 0 ? wrap : width + 4);
  put(rt, o, "textFieldHeight", height == 0 ? 0 : height + 4);
  put(rt, o, "ascent", e.ascent / 20);
  put(rt, o, "descent", e.descent / 20);
}

}  // namespace

std::string utf8Of(ScriptRuntime& rt, const ScriptValue& v) {
  ScriptStringRef s = toScriptString(rt, v);
  return s ? encodeUtf8Units(s->units()) : std::string();
}

ScriptValue utf8Value(ScriptRuntime& rt, std::string_view utf8) {
  return ScriptValue::string(ScriptString::fromUnits(decodeUtf8Units(utf8), rt.version() < 6));
}

TextFormatRecord* textFormatRecordOf(const ScriptValue& value) {
  TextFormatData* data = dataOf(value.isObject() ? value.asObject() : nullptr);
  return data ? &data->record : nullptr;
}

ScriptValue makeTextFormatObject(ScriptRuntime& rt, const TextFormatRecord& record) {
  ScriptObject* o = newObject(rt, Atom::intern("TextFormat").get());
  if (!o) return ScriptValue::null();
  ScriptValue value = ScriptValue::object(o);
  // The whole record, defined mask included, replaces the fresh one that attach made.
  attach(rt, o)->record = record;
  return value;
}

void textFormatNatives(NativeCallRecord& call) {
  // Cleared first so every early return gives an empty result.
  call.result.clear();
  ScriptObject* self = call.thisValue.asObject();
  // The constructor runs on any this object, whatever its kind.
  if (call.method == 0) return construct(call, self);
  TextFormatData* data = dataOf(self);
  if (!data) return;
  const int m = call.method;
  if (m == kGetTextExtent) return getTextExtent(call, data->record);
  if (m < 1 || m > 2 * kPropertyCount) return;
  // Method 6 gives k 2, color; being even, it sets.
  const int k = (m - 1) / 2;
  if (m % 2 == 1) {
    call.result = getProperty(call.rt, data->record, k);
  } else if (hasArgument(call, 0)) {
    setProperty(call.rt, data->record, k, argumentAt(call, 0));
  }
}

}  // namespace lumora
