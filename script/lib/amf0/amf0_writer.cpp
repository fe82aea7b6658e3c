/*
 * Turns script values into big-endian AMF0 bytes in one growing buffer. writeValue starts at depth
 * zero, and writeNested emits primitives directly and passes objects to writeObject. writeObject
 * chooses a date, XML, strict array, ECMA array, typed object or plain object form, and
 * writeMembers emits each stored own member and then the end marker. The written_ table lives as
 * long as the writer, so a value can refer to an object written by an earlier writeValue call.
 * Objects nested past the depth limit are written as undefined.
 */
#include "script/lib/amf0/amf0_writer.h"

#include <bit>
#include <cmath>
#include <string>

#include "base/date_time.h"
#include "script/lib/date_natives.h"
#include "script/lib/xml/xml_node.h"
#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

namespace {

// getTimezoneOffset of time t, in whole minutes toward zero.
int16_t zoneOffsetMinutes(double t) {
  if (!std::isfinite(t)) return 0;
  // The offset is UTC minus local time. For a zone two hours ahead, localTime(t) is t + 7200000,
  // so this gives -120.
  const double minutes = std::trunc((t - currentLocalZone().localTime(t)) / 60000.0);
  // An offset that does not fit in 16 bits is written as 0 rather than wrapped.
  if (minutes < -32768 || minutes > 32767) return 0;
  return int16_t(minutes);
}

// A member found up the prototype chain without running a getter.
ScriptValue plainMember(ScriptRuntime& rt, ScriptObject* object, Atom* name) {
  // The walk stops after 64 links, so a very long or looping prototype chain still ends. An
  // accessor found on the way gives undefined and its getter is never called.
  for (int i = 0; object && i < 64; ++i) {
    if (PropertyRecord* r = object->findOwn(name, rt.version())) return r->accessors ? ScriptValue() : r->value;
    object = object->prototype(rt);
  }
  return ScriptValue();
}

bool isFunctionValue(const ScriptValue& v) { return v.isObject() && v.asObject()->isFunction(); }

// The own records to store. Getter properties are left out: writing runs
// no script (it also runs as the collector frees a shared object).
std::vector<RefPtr<PropertyRecord>> storedRecords(ScriptObject* object, int version) {
  std::vector<RefPtr<PropertyRecord>> records;
  for (PropertyRecord* r = object->firstRecord(); r; r = r->next) {
    // The list is complete before any value is written, so members are written from this snapshot.
    if (r->visibleTo(version) && r->name && !r->accessors && amf0Stored(r->value, r->attributes))
      records.emplace_back(r);
  }
  return records;
}

}  // namespace

bool amf0Stored(const ScriptValue& value, uint16_t attributes) {
  // Functions are never stored, and a DontEnum member is stored only when its value is undefined.
  if (isFunctionValue(value)) return false;
  return !(attributes & kDontEnum) || value.isUndefined();
}

Amf0Writer::Amf0Writer(ScriptRuntime& rt, const Amf0Settings& settings, Amf0Classes* classes)
    : rt_(rt), settings_(settings), classes_(classes) {}

void Amf0Writer::writeU16(uint16_t v) {
  // The high byte comes first, so 0x1234 is written as 0x12, 0x34.
  bytes_.push_back(uint8_t(v >> 8));
  bytes_.push_back(uint8_t(v));
}

void Amf0Writer::writeU32(uint32_t v) {
  writeU16(uint16_t(v >> 16));
  writeU16(uint16_t(v));
}

void Amf0Writer::writeDouble(double v) {
  // The IEEE bits are written high word first, giving eight big-endian bytes.
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  writeU32(uint32_t(bits >> 32));
  writeU32(uint32_t(bits));
}

void Amf0Writer::writeShortText(std::string_view text) {
  if (text.size() > 0xFFFF) text = text.substr(0, 0xFFFF);
  writeU16(uint16_t(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void Amf0Writer::writeValue(const ScriptValue& value) { writeNested(value, 0); }

void Amf0Writer::writeNested(const ScriptValue& value, int depth) {
  switch (value.kind()) {
    case ValueKind::Number:
      writeU8(kAmf0Number);
      writeDouble(value.asNumber());
      return;
    case ValueKind::Boolean:
      writeU8(kAmf0Boolean);
      writeU8(value.asBoolean() ? 1 : 0);
      return;
    case ValueKind::String: {
      const std::string& text = value.asString()->narrow();
      // Text under 65536 bytes uses a 2-byte length, and longer text uses the long-string marker
      // with a 4-byte length.
      if (text.size() < 0x10000) {
        writeU8(kAmf0String);
        writeShortText(text);
      } else {
        writeU8(kAmf0LongString);
        writeU32(uint32_t(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
      }
      return;
    }
    case ValueKind::Null: writeU8(kAmf0Null); return;
    case ValueKind::Undefined:
    case ValueKind::MovieClip: writeU8(kAmf0Undefined); return;
    case ValueKind::Object: break;
  }
  // Only objects reach this check. With maxDepth 64, objects nested 64 deep are written in full,
  // and the next level down becomes undefined.
  if (depth >= settings_.maxDepth) {
    writeU8(kAmf0Undefined);
    return;
  }
  writeObject(value.asObject(), depth + 1);
}

bool Amf0Writer::writeReference(ScriptObject* object) {
  for (size_t i = 0; i < written_.size(); ++i) {
    if (written_[i] != object) continue;
    writeU8(kAmf0Reference);
    // The reference index is the object's position in written_.
    writeU16(uint16_t(i));
    return true;
  }
  // Indices are 16 bits: past them, objects are written again in full.
  if (written_.size() < 0x10000) written_.push_back(object);
  return false;
}

void Amf0Writer::writeObject(ScriptObject* object, int depth) {
  ObjectHold hold(object);
  if (object->kind() == kDateObject) {
    // A date without a numeric time is written as NaN, with a zone offset of 0.
    const double t = object->primitive().isNumber() ? object->primitive().asNumber() : NAN;
    writeU8(kAmf0Date);
    writeDouble(t);
    // The cast keeps the two's-complement bits, so -120 becomes 0xFF88.
    writeU16(uint16_t(zoneOffsetMinutes(t)));
    return;
  }
  if (XmlNode* node = XmlNode::of(object)) {
    // Only a whole XML document is serialized; any other node is written as unsupported.
    if (!node->isDocument()) {
      writeU8(kAmf0Unsupported);
      return;
    }
    const std::string text = serializeXml(rt_, *node);
    writeU8(kAmf0XmlDocument);
    writeU32(uint32_t(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return;
  }
  // These kinds return before writeReference, so reference indices count only plain objects and
  // arrays, never dates, XML or unsupported values.
  if (object->isFunction() || (object->kind() != kPlainObject && object->kind() != kArrayObject)) {
    writeU8(kAmf0Unsupported);
    return;
  }
  if (writeReference(object)) return;
  const int version = rt_.version();
  if (isArray(object)) {
    const int32_t length = arrayLength(rt_, object);
    bool dense = settings_.strict && length >= 0;
    // The loop stops at the first index that is not an own property. For example, [1,,3] lacks
    // index 1 and is written as an ECMA array.
    for (int32_t i = 0; dense && i < length; ++i) dense = object->findOwn(Atom::fromInteger(i).get(), version);
    if (dense) {
      writeU8(kAmf0StrictArray);
      writeU32(uint32_t(length));
      for (int32_t i = 0; i < length; ++i) writeNested(arrayElement(rt_, object, i), depth);
      return;
    }
    writeU8(kAmf0EcmaArray);
    // A negative length is written as a count of 0. The members that follow are written by name,
    // including any that are not indexes.
    writeU32(uint32_t(std::max(length, 0)));
    writeMembers(object, depth);
    return;
  }
  std::string className;
  if (classes_) {
    ScriptValue constructor = plainMember(rt_, object, names::constructorLink());
    if (!constructor.isObject()) constructor = plainMember(rt_, object, names::constructor());
    // The constructorLink member is tried before constructor. A constructor the registry does not
    // name gives a plain object, and className is cleared in case nameOf partly filled it.
    if (constructor.isObject() && !classes_->nameOf(constructor.asObject(), className)) className.clear();
  }
  if (!className.empty()) {
    writeU8(kAmf0TypedObject);
    writeShortText(className);
  } else {
    writeU8(kAmf0Object);
  }
  writeMembers(object, depth);
}

void Amf0Writer::writeMembers(ScriptObject* object, int depth) {
  for (const RefPtr<PropertyRecord>& record : storedRecords(object, rt_.version())) {
    const std::string_view name = record->name->name();
    // An empty name followed by the end marker closes an object, so writing a member with an empty
    // name would end the object early.
    if (name.empty()) continue;  // an empty name ends the members
    writeShortText(name);
    writeNested(record->value, depth);
  }
  // A zero-length name and then the end marker close the member list.
  writeU16(0);
  writeU8(kAmf0ObjectEnd);
}

}  // namespace lumora
