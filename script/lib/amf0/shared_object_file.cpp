/*
 * Builds and parses the file of a local shared object. Encoding writes the header with a zero
 * placeholder length, then the signature, format marker, an empty server field, the name and the
 * data version. It then writes each stored, linked member of `data` and patches the length last.
 * Reading checks the header, clips the body to the stated length and checks the signature and
 * fields. It then puts entries into `data` until the input ends or an entry fails.
 */
#include "script/lib/amf0/shared_object_file.h"

#include <algorithm>
#include <string>

#include "script/lib/amf0/amf0_reader.h"
#include "script/lib/amf0/amf0_writer.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

namespace {

constexpr uint8_t kHeader[2] = {0x00, 0xBF};  // tag code 2, long form
constexpr char kSignature[4] = {'T', 'C', 'S', 'O'};
constexpr uint16_t kFormatMarker = 4;
// The 4-byte length follows the two header bytes.
constexpr size_t kLengthAt = 2;

}  // namespace

SharedObjectFile encodeSharedObjectFile(ScriptRuntime& rt, std::string_view name, ScriptObject* data,
                                        uint32_t dataVersion, const Amf0Settings& settings, Amf0Classes* classes) {
  SharedObjectFile file;
  Amf0Writer out(rt, settings, classes);
  out.bytes().assign(std::begin(kHeader), std::end(kHeader));
  out.writeU32(0);  // the length, filled in below
  out.bytes().insert(out.bytes().end(), std::begin(kSignature), std::end(kSignature));
  out.writeU16(kFormatMarker);
  out.writeU32(0);  // the server field: local objects have none
  out.writeShortText(name);
  out.writeU32(dataVersion);
  if (data) {
    ObjectHold hold(data);
    std::vector<RefPtr<PropertyRecord>> records;
    for (PropertyRecord* r = data->firstRecord(); r; r = r->next) {
      if (r->visibleTo(rt.version()) && r->name && !r->accessors && amf0Stored(r->value, r->attributes))
        records.emplace_back(r);
    }
    for (const RefPtr<PropertyRecord>& record : records) {
      // Only linked records become entries, even among those that pass the stored-member test.
      if (!record->linked) continue;
      out.writeShortText(record->name->name());
      out.writeValue(record->value);
      out.writeU8(0);
      ++file.entries;
    }
  }
  file.bytes = std::move(out.bytes());
  // The length counts every byte after the length field, so a 50-byte file records 44.
  const uint32_t length = uint32_t(file.bytes.size() - kLengthAt - 4);
  // The length is written big-endian over the placeholder.
  for (int i = 0; i < 4; ++i) file.bytes[kLengthAt + i] = uint8_t(length >> (24 - 8 * i));
  return file;
}

bool readSharedObjectFile(ScriptRuntime& rt, std::span<const uint8_t> bytes, ScriptObject* data,
                          const Amf0Settings& settings, Amf0Classes* classes) {
  // Every check before the first put returns false, so a rejected file leaves `data` untouched.
  if (!data || bytes.size() < kLengthAt + 4 || !std::equal(std::begin(kHeader), std::end(kHeader), bytes.begin()))
    return false;
  Amf0Reader header(rt, bytes.subspan(kLengthAt), settings, classes);
  uint32_t length = 0;
  // The size check above guarantees the four length bytes are present.
  header.readU32(length);
  // A length past the end reads what is there.
  std::span<const uint8_t> body = bytes.subspan(kLengthAt + 4);
  // A stated length shorter than the rest of the input clips the body; a longer one reads
  // everything that remains.
  if (length < body.size()) body = body.first(length);
  if (body.size() < 4 || !std::equal(std::begin(kSignature), std::end(kSignature), body.begin())) return false;
  Amf0Reader in(rt, body.subspan(4), settings, classes);
  uint16_t marker;
  uint32_t serverField, dataVersion;
  std::string name;
  // The format marker must be 4. The server field and data version are read only to get past them.
  if (!in.readU16(marker) || marker != kFormatMarker || !in.readU32(serverField) || !in.readShortText(name) ||
      !in.readU32(dataVersion))
    return false;
  ObjectHold hold(data);
  PutFlags flags;
  flags.force = true;
  flags.noInheritedSetter = true;
  while (!in.atEnd()) {
    std::string member;
    ScriptValue value;
    if (!in.readShortText(member)) break;
    const bool ok = in.readValue(value);
    // A value that fails to read is still put under its name before the loop stops, and members
    // with empty names are skipped.
    if (!member.empty()) data->put(rt, Atom::intern(member).get(), std::move(value), flags);
    uint8_t trailing;
    // The trailing byte is read but not checked. A break still gives true and keeps the entries
    // already put.
    if (!ok || !in.readU8(trailing)) break;
  }
  return true;
}

}  // namespace lumora
