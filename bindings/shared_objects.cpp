/*
 * Keeps a runtime's live local shared objects, one record per storage path, and moves their data
 * between script objects and files. initialise attaches a record, reads any existing file into a
 * fresh data object and remembers its encoded bytes. flush re-encodes and writes when the data
 * changed or space is requested; when the limit is too small and asking is allowed, it opens a
 * storage panel whose answer runs settle. When a record's object is collected or freed, collected
 * flushes it a last time and drops it from the map.
 */
#include "bindings/shared_objects.h"

#include <cmath>
#include <utility>

#include "script/lib/amf0/shared_object_file.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/property_record.h"
#include "script/vm/script_runtime.h"

namespace lumora {

namespace {

// The largest file a read takes.
constexpr size_t kMaxFileBytes = size_t(64) << 20;

// Typed objects by the names in the registered-class table.
class ClassTable final : public Amf0Classes {
 public:
  ClassTable(ScriptRuntime& rt, ScriptObject* table) : rt_(rt), table_(table) {}
  // Linear search of the registered-class table for a property whose value is this constructor;
  // that property's name becomes the type name.
  bool nameOf(ScriptObject* constructor, std::string& name) override {
    if (!table_) return false;
    for (PropertyRecord* r = table_->firstRecord(); r; r = r->next) {
      if (r->name && r->value.isObject() && r->value.asObject() == constructor) {
        name = std::string(r->name->name());
        return true;
      }
    }
    return false;
  }
  // Looks the name up in the table and returns the constructor's prototype. It gives null when the
  // entry or its prototype is not an object.
  ScriptObject* prototypeFor(std::string_view name) override {
    if (!table_) return nullptr;
    ScriptValue constructor;
    table_->get(rt_, Atom::intern(name).get(), constructor, false);
    if (!constructor.isObject()) return nullptr;
    ScriptValue proto;
    constructor.asObject()->get(rt_, names::prototype(), proto, false);
    return proto.asObject();
  }

 private:
  ScriptRuntime& rt_;
  ScriptObject* table_;
};

// A plain object that takes Object's prototype when one exists. It gives an empty value when the
// heap makes no object.
ScriptValue newDataObject(ScriptRuntime& rt) {
  ScriptObject* object = rt.heap().create(rt.global());
  if (!object) return ScriptValue();
  ScriptValue value = ScriptValue::object(object);
  if (ScriptObject* proto = globalPrototype(rt, names::object())) object->setPrototype(rt, ScriptValue::object(proto));
  return value;
}

// data is redefined as read-only and undeletable, so scripts can change its contents but not
// replace it.
void storeData(ScriptRuntime& rt, SharedObjectRecord& record, ScriptValue data) {
  record.data = data;
  static AtomRef name = Atom::intern("data");
  if (record.self) record.self->define(rt, name.get(), std::move(data), kDontDelete | kReadOnly);
}

// Maps the administrator level to a byte cap: level 1 forbids storage, levels 2 to 5 allow 10240
// up to 10240000 bytes, and any other level gives -3, no cap.
int64_t administratorCap(int level) {
  switch (level) {
    case 1: return 0;
    case 2: return 10240;
    case 3: return 102400;
    case 4: return 1024000;
    case 5: return 10240000;
    default: return -3;  // no cap
  }
}

}  // namespace

// Only objects of kSharedObjectKind carry a record; any other object gives null.
SharedObjectRecord* SharedObjectRecord::of(ScriptObject* object) {
  if (!object || object->kind() != kSharedObjectKind) return nullptr;
  return static_cast<SharedObjectRecord*>(object->native());
}

void SharedObjectRecord::markChildren(GcMarker& marker) { marker.mark(data); }

// Whichever end comes first calls collected, which clears owner, so the other then does nothing.
void SharedObjectRecord::beforeCollect(ScriptRuntime*, ScriptObject&) {
  if (owner) owner->collected(*this);
}

// An object freed when its last reference went, without a collection.
SharedObjectRecord::~SharedObjectRecord() {
  if (owner) owner->collected(*this);
}

SharedObjects::~SharedObjects() {
  // Records may outlive the registry; clearing owner stops them calling back into it.
  for (auto& [path, record] : byPath_) record->owner = nullptr;
}

ScriptObject* SharedObjects::find(const std::string& path) const {
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : it->second->self;
}

bool SharedObjects::initialise(ScriptRuntime& rt, ScriptObject* object, const std::string& name,
                               const SharedObjectPlace& place, bool privileged) {
  // Fails for an object that already carries a native part, or for a path already in use, so a
  // place has at most one live object.
  if (!object || object->native() || byPath_.count(place.path)) return false;
  auto owned = std::make_unique<SharedObjectRecord>();
  SharedObjectRecord* record = owned.get();
  record->owner = this;
  record->self = object;
  record->name = name;
  record->place = place;
  record->privileged = privileged;
  object->setNative(std::move(owned));
  object->setKind(kSharedObjectKind);
  ScriptValue data = newDataObject(rt);
  if (!data.isObject()) return false;
  std::vector<uint8_t> bytes;
  // A file that cannot be read leaves the data object empty.
  if (storage_->readFile(place.path, kMaxFileBytes, bytes)) {
    ClassTable classes(rt, classTable_ ? classTable_() : nullptr);
    readSharedObjectFile(rt, bytes, data.asObject(), amf0_, &classes);
  }
  storeData(rt, *record, data);
  // What was read counts as written: only a change makes it dirty.
  ClassTable classes(rt, classTable_ ? classTable_() : nullptr);
  record->stored = encodeSharedObjectFile(rt, name, data.asObject(), 0, amf0_, &classes).bytes;
  byPath_[place.path] = record;
  return true;
}

// Returns -2 for unlimited, -1 for never allowed, else bytes. For a domain, klimit in KB is used,
// then defaultklimit, then 100. A value below -1 falls back to the cap, and a positive one is cut
// to it: klimit 100 at level 2 gives 102400, cut to 10240.
int64_t SharedObjects::storageLimit(const SharedObjectRecord& record) {
  if (record.privileged) return -2;
  const int64_t cap = administratorCap(administratorLevel_);
  if (cap == 0) return -1;  // never allowed: nobody is asked
  if (record.place.localFile) return cap > 0 ? cap : -2;
  const SettingValue stored = settings_->getSetting(record.place.domain, "klimit");
  double user = settingNumber(stored, NAN);
  if (std::isnan(user)) user = settingNumber(settings_->getSetting("", "defaultklimit"), 100);
  int64_t limit = user > 0 ? int64_t(user) * 1024 : int64_t(user);
  if (limit < -1) return cap > 0 ? cap : -2;
  if (cap > 0 && (limit < 0 ? false : limit > cap)) limit = cap;
  return limit;
}

// Only a successful write updates stored and clears dirty; a failed write changes neither.
bool SharedObjects::write(SharedObjectRecord& record, std::vector<uint8_t> bytes) {
  if (!storage_->writeFile(record.place.path, bytes)) return false;
  record.stored = std::move(bytes);
  record.dirty = false;
  return true;
}

FlushResult SharedObjects::flush(ScriptRuntime& rt, SharedObjectRecord& record, double minDiskSpace, bool mayAsk) {
  // The hold keeps the shared object alive for the whole flush.
  ObjectHold hold(record.self);
  return flushNow(rt, record, minDiskSpace, mayAsk);
}

FlushResult SharedObjects::flushNow(ScriptRuntime& rt, SharedObjectRecord& record, double minDiskSpace,
                                    bool mayAsk) {
  // A record that is not persistent is never written.
  if (!record.persistent) return FlushResult::Refused;
  ClassTable classes(rt, classTable_ ? classTable_() : nullptr);
  std::vector<uint8_t> bytes =
      encodeSharedObjectFile(rt, record.name, record.data.asObject(), record.dataVersion, amf0_, &classes).bytes;
  // Dirty when marked so, or when the encoding differs from the bytes last read or written.
  const bool dirty = record.dirty || bytes != record.stored;
  // The minimum is truncated and capped at 9e15 so the int64 conversion stays in range. NaN,
  // infinite or non-positive values mean 0.
  const int64_t minimum = std::isfinite(minDiskSpace) && minDiskSpace > 0
                              ? int64_t(std::min(std::trunc(minDiskSpace), 9.0e15))
                              : 0;
  // Unchanged data with no space request counts as written without touching storage, as does a
  // flush while a question is open.
  if (!dirty && minimum == 0) return FlushResult::Written;
  if (record.pending) return FlushResult::Written;
  const int64_t limit = storageLimit(record);
  // Unchanged data also needs no write when the limit is unlimited or above the requested space.
  if (!dirty && (limit == -2 || minimum < limit)) return FlushResult::Written;
  // A 300-byte file with minDiskSpace 1000 needs 1000.
  const int64_t needed = std::max(int64_t(bytes.size()), minimum);
  if (limit != -2) {
    const int64_t used = storage_->folderUsage(record.place.folder, record.place.path);
    const int64_t allowed = limit == -1 ? 0 : limit;
    // With limit 10240, 9000 used and 2000 needed, only 1240 remain, so the flush is refused or
    // the user is asked.
    if (allowed - used < needed) {
      // Asking is skipped when storage is never allowed, when the caller forbids it, or when the
      // panels cannot ask now.
      if (limit == -1 || !mayAsk || !panels_->mayAsk()) return FlushResult::Refused;
      record.pending = true;
      record.minDiskSpace = minimum;
      record.flushId = nextFlushId_++;
      record.self->hold();  // the answer finds it alive
      PanelRequest request;
      request.mode = PanelMode::Storage;
      request.domain = record.place.domain;
      request.flushId = record.flushId;
      request.requestedBytes = used + needed;
      const int32_t id = record.flushId;
      // The callback captures only the id; settle finds the record again by it, ignores the answer
      // text, and reads the limit afresh.
      request.answered = [this, &rt, id](std::string_view) { settle(rt, id); };
      panels_->requestPanel(std::move(request));
      return FlushResult::Pending;
    }
  }
  return write(record, std::move(bytes)) ? FlushResult::Written : FlushResult::Refused;
}

// The user answered a storage question: the flush is completed when the
// limit now allows it, and onStatus hears how it went.
void SharedObjects::settle(ScriptRuntime& rt, int32_t flushId) {
  SharedObjectRecord* record = nullptr;
  for (auto& [path, candidate] : byPath_) {
    // Linear search among pending records for this flush id.
    if (candidate->pending && candidate->flushId == flushId) record = candidate;
  }
  if (!record) return;
  ScriptObject* self = record->self;
  // The hold taken when asking is swapped for a local one, so the object lives through onStatus
  // and may be collected afterwards.
  ObjectHold hold(self);
  self->unhold();
  record->pending = false;
  ClassTable classes(rt, classTable_ ? classTable_() : nullptr);
  std::vector<uint8_t> bytes =
      encodeSharedObjectFile(rt, record->name, record->data.asObject(), record->dataVersion, amf0_, &classes).bytes;
  const int64_t limit = storageLimit(*record);
  const int64_t needed = std::max(int64_t(bytes.size()), record->minDiskSpace);
  const int64_t used = storage_->folderUsage(record->place.folder, record->place.path);
  // An unlimited limit always fits and a never-allowed one never does; otherwise the limit must
  // cover the folder's usage plus the need.
  const bool fits = limit == -2 || (limit >= 0 && limit >= used + needed);
  const bool written = fits && write(*record, std::move(bytes));

  ScriptValue info = newDataObject(rt);
  // When no info object can be made, onStatus is not called.
  if (!info.isObject()) return;
  info.asObject()->put(rt, Atom::intern("code").get(),
                       rt.text(written ? "SharedObject.Flush.Success" : "SharedObject.Flush.Failed"));
  info.asObject()->put(rt, Atom::intern("level").get(), rt.text(written ? "status" : "error"));
  static AtomRef onStatus = Atom::intern("onStatus");
  ScriptValue ignored;
  const ScriptValue args[] = {info};
  callMethod(rt, ScriptValue::object(self), onStatus.get(), args, ignored);
}

// getSize is the length of the encoded file, or 0 when the encoding holds no entries.
int64_t SharedObjects::size(ScriptRuntime& rt, SharedObjectRecord& record) {
  ClassTable classes(rt, classTable_ ? classTable_() : nullptr);
  const SharedObjectFile file =
      encodeSharedObjectFile(rt, record.name, record.data.asObject(), record.dataVersion, amf0_, &classes);
  return file.entries ? int64_t(file.bytes.size()) : 0;
}

// The new empty data is marked dirty so the flush writes it even when its bytes match the stored
// ones.
void SharedObjects::clear(ScriptRuntime& rt, SharedObjectRecord& record) {
  storeData(rt, record, newDataObject(rt));
  record.dirty = true;
  flush(rt, record, 0);
}

// Records in the folder are marked dirty so that their next flush writes again once the files are
// gone.
bool SharedObjects::deleteAll(const std::string& folder) {
  for (auto& [path, record] : byPath_) {
    if (record->place.folder == folder) record->dirty = true;
  }
  return storage_->deleteFolder(folder);
}

// Flushes every record without asking, from a list taken before any flush runs.
void SharedObjects::flushAll(ScriptRuntime& rt) {
  std::vector<SharedObjectRecord*> records;
  for (auto& [path, record] : byPath_) records.push_back(record);
  for (SharedObjectRecord* record : records) flush(rt, *record, 0, false);
}

void SharedObjects::collected(SharedObjectRecord& record) {
  // A last flush without asking, unless a question is pending or no data object is set.
  if (rt_ && !record.pending && record.data.isObject()) flushNow(*rt_, record, 0, false);
  auto it = byPath_.find(record.place.path);
  // The entry is erased only when it is this record, so another record at the same path stays.
  if (it != byPath_.end() && it->second == &record) byPath_.erase(it);
  record.owner = nullptr;
}

}  // namespace lumora
