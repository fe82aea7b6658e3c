/*
 * Decodes AMF0 values from a byte span into script values. Each read goes through readU8 or
 * readU16, which check both the bytes left and the sticky failed_ flag. readNested dispatches on
 * the marker byte. It handles scalar markers before the depth check, and objects and arrays
 * recurse through readMembers or element reads at depth+1. Objects and arrays enter references_ as
 * they are made, so later reference markers can reuse them. newObject and readArrayHead share one
 * maxObjects budget for the reader's whole life.
 */
#include "script/lib/amf0/amf0_reader.h"

#include <bit>
#include <cmath>
#include <limits>

#include "script/lib/xml/xml_natives.h"
#include "script/lib/xml/xml_node.h"
#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "format/xml_tokenizer.h"

namespace lumora {

Amf0Reader::Amf0Reader(ScriptRuntime& rt, std::span<const uint8_t> bytes, const Amf0Settings& settings,
                       Amf0Classes* classes)
    : rt_(rt), bytes_(bytes), settings_(settings), classes_(classes) {}

bool Amf0Reader::readU8(uint8_t& v) {
  // The check subtracts instead of adding, so it cannot overflow; pos_ only grows after a passed
  // check and so never exceeds the size.
  if (failed_ || bytes_.size() - pos_ < 1) return fail();
  v = bytes_[pos_++];
  return true;
}

bool Amf0Reader::readU16(uint16_t& v) {
  if (failed_ || bytes_.size() - pos_ < 2) return fail();
  // The bytes are big-endian, so 0x12 0x34 gives 0x1234.
  v = uint16_t(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
  pos_ += 2;
  return true;
}

bool Amf0Reader::readU32(uint32_t& v) {
  uint16_t high, low;
  if (!readU16(high) || !readU16(low)) return false;
  v = uint32_t(high) << 16 | low;
  return true;
}

bool Amf0Reader::readDouble(double& v) {
  uint32_t high, low;
  if (!readU32(high) || !readU32(low)) return false;
  // The eight bytes are a big-endian IEEE 754 double, put together from two 32-bit halves.
  v = std::bit_cast<double>(uint64_t(high) << 32 | low);
  return true;
}

bool Amf0Reader::readBytes(size_t n, std::string& text) {
  // maxStringBytes caps each string even when the buffer holds more bytes than that.
  if (failed_ || n > bytes_.size() - pos_ || n > settings_.maxStringBytes) return fail();
  text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
  pos_ += n;
  return true;
}

bool Amf0Reader::readShortText(std::string& text) {
  uint16_t n;
  return readU16(n) && readBytes(n, text);
}

ScriptValue Amf0Reader::text(std::string_view bytes) const {
  return ScriptValue::string(ScriptString::make(bytes, rt_.version()));
}

bool Amf0Reader::readValue(ScriptValue& out) {
  out.clear();
  return readNested(out, 0);
}

bool Amf0Reader::newObject(ScriptValue& out, Atom* constructorName) {
  if (objectsMade_ >= settings_.maxObjects) return fail();
  ++objectsMade_;
  ScriptObject* object = rt_.heap().create(rt_.global());
  if (!object) return fail();
  out = ScriptValue::object(object);
  if (constructorName) {
    if (ScriptObject* proto = globalPrototype(rt_, constructorName)) object->setPrototype(rt_, ScriptValue::object(proto));
  }
  return true;
}

// The count of an array and the new array, which enters the references.
bool Amf0Reader::readArrayHead(uint32_t& count, ScriptValue& out) {
  if (!readU32(count) || objectsMade_ >= settings_.maxObjects) return fail();
  ++objectsMade_;
  out = newArray(rt_);
  if (!out.isObject()) return fail();
  // The array enters references before its members are read, so a reference inside it can point
  // back to the array itself.
  references_.push_back(out);
  return true;
}

bool Amf0Reader::readNested(ScriptValue& out, int depth) {
  uint8_t marker;
  if (!readU8(marker)) return false;
  switch (marker) {
    case kAmf0Number: {
      double v;
      if (!readDouble(v)) return false;
      out = ScriptValue::number(v);
      return true;
    }
    case kAmf0Boolean: {
      uint8_t v;
      if (!readU8(v)) return false;
      out = ScriptValue::boolean(v != 0);
      return true;
    }
    case kAmf0String:
    case kAmf0LongString: {
      uint32_t n = 0;
      uint16_t shortLength;
      if (marker == kAmf0String) {
        if (!readU16(shortLength)) return false;
        n = shortLength;
      } else if (!readU32(n)) {
        return false;
      }
      std::string bytes;
      if (!readBytes(n, bytes)) return false;
      out = text(bytes);
      return true;
    }
    case kAmf0Null: out = ScriptValue::null(); return true;
    case kAmf0Undefined:
    case kAmf0MovieClip:
    case kAmf0Unsupported: out.clear(); return true;
    case kAmf0Reference: {
      uint16_t index;
      if (!readU16(index)) return false;
      // Only indices of objects already pushed are accepted. For example, after two objects, index
      // 2 fails.
      if (index >= references_.size()) return fail();
      out = references_[index];
      return true;
    }
    case kAmf0Date: {
      double t;
      uint16_t zone;
      // The time zone field is read only to move past it.
      if (!readDouble(t) || !readU16(zone)) return false;
      if (!newObject(out, Atom::intern("Date").get())) return false;
      out.asObject()->setKind(kDateObject);
      out.asObject()->setPrimitive(ScriptValue::number(t));
      return true;
    }
    case kAmf0XmlDocument: {
      uint32_t n;
      std::string xml;
      if (!readU32(n) || !readBytes(n, xml)) return false;
      if (!newObject(out, Atom::intern("XML").get())) return false;
      XmlNode::attach(out.asObject(), XmlNode::kElement, true);
      XmlLimits limits;
      limits.maxNodes = settings_.maxObjects;
      parseXmlDocument(rt_, out.asObject(), xml, false, xmlTextRules(rt_), limits);
      return true;
    }
    default: break;
  }
  // Only containers reach this check, so scalars read at any depth. Each nested object or array
  // adds one level.
  if (depth >= settings_.maxDepth) return fail();
  switch (marker) {
    case kAmf0Object:
    case kAmf0TypedObject: {
      std::string className;
      if (marker == kAmf0TypedObject && !readShortText(className)) return false;
      // A typed object takes the prototype registered for its class name when classes_ knows one;
      // otherwise it gets Object.prototype.
      ScriptObject* proto = classes_ && !className.empty() ? classes_->prototypeFor(className) : nullptr;
      if (!newObject(out, proto ? nullptr : names::object())) return false;
      if (proto) out.asObject()->setPrototype(rt_, ScriptValue::object(proto));
      // It is pushed before its members, as arrays are, so members can refer back to it.
      references_.push_back(out);
      return readMembers(out.asObject(), depth + 1);
    }
    case kAmf0EcmaArray: {
      uint32_t count;
      // Members are read as name and value pairs, as for an object. For example, a count of 5 with
      // members 0 and 1 ends with length 5.
      if (!readArrayHead(count, out)) return false;
      if (!readMembers(out.asObject(), depth + 1)) return false;
      // The count may name trailing holes; it only ever lengthens.
      if (count <= settings_.maxCount && int64_t(count) > arrayLength(rt_, out.asObject()))
        setArrayLength(rt_, out.asObject(), int32_t(count));
      return true;
    }
    case kAmf0StrictArray: {
      uint32_t count;
      if (!readArrayHead(count, out)) return false;
      ScriptObject* array = out.asObject();
      // Each element takes at least a byte, so a count of billions ends
      // with the bytes; nothing is made ahead of them.
      for (uint32_t i = 0; i < count; ++i) {
        // The limit is checked per element read, so a huge declared count fails only once that
        // many elements have actually arrived.
        if (i >= settings_.maxCount) return fail();
        ScriptValue element;
        const bool ok = readNested(element, depth + 1);
        // The element is stored even when its read failed, so the array keeps what was read before
        // the break.
        setArrayElement(rt_, array, int32_t(i), std::move(element));
        if (!ok) return false;
      }
      return true;
    }
    default: return fail();  // the object end out of place, record sets, unknown markers
  }
}

bool Amf0Reader::readMembers(ScriptObject* object, int depth) {
  ObjectHold hold(object);
  PutFlags flags;
  flags.force = true;
  flags.noInheritedSetter = true;
  for (uint32_t count = 0;; ++count) {
    std::string name;
    if (!readShortText(name)) return false;
    // An empty name ends the member list, and the byte after it must be the object-end marker or
    // the read fails.
    if (name.empty()) {
      uint8_t end;
      if (!readU8(end)) return false;
      return end == kAmf0ObjectEnd || fail();
    }
    // The check comes after the end test, so an object with exactly maxCount members still reads.
    if (count >= settings_.maxCount) return fail();
    ScriptValue value;
    const bool ok = readNested(value, depth);
    // The value is stored even on failure, which keeps the part read so far.
    object->put(rt_, Atom::intern(name).get(), std::move(value), flags);
    if (!ok) return false;
  }
}

}  // namespace lumora
