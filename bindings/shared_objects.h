#pragma once
// The local shared objects of one player. Each SharedObject script object
// carries a SharedObjectRecord as its native data; the registry finds the
// record of a file path, so getLocal with the same name and path gives the
// same object. The registry does not keep objects alive: one that nothing
// reaches is written (when changed) and leaves the registry as the
// collector frees it.
//
// Changes are found by comparing the encoded contents with the bytes last
// read or written, so a change deep inside `data` (an element of an array
// in an object) counts as well as one at the top.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bindings/shared_object_paths.h"
#include "core/player/local_storage_port.h"
#include "core/player/panel_manager.h"
#include "core/player/settings_store.h"
#include "script/lib/amf0/amf0_settings.h"
#include "script/vm/script_object.h"

namespace lumora {

class MovieClip;
class ScriptRuntime;
class SharedObjects;

constexpr uint16_t kSharedObjectKind = 2106;

class SharedObjectRecord final : public NativeData {
 public:
  static SharedObjectRecord* of(ScriptObject* object);

  ~SharedObjectRecord() override;
  void markChildren(GcMarker& marker) override;
  void beforeCollect(ScriptRuntime* rt, ScriptObject& self) override;

  SharedObjects* owner = nullptr;
  ScriptObject* self = nullptr;
  std::string name;
  SharedObjectPlace place;
  bool persistent = true;  // backed by a file
  bool local = true;       // not attached to a server
  bool privileged = false;
  ScriptValue data;
  bool dirty = false;  // set by clear
  uint32_t dataVersion = 0;
  bool pending = false;  // a flush waits for the user
  int64_t minDiskSpace = 0;
  int32_t flushId = 0;
  std::vector<uint8_t> stored;  // the contents last read or written
};

// The answer of flush: true, false or "pending".
enum class FlushResult { Written, Refused, Pending };

class SharedObjects {
 public:
  SharedObjects() = default;
  ~SharedObjects();
  SharedObjects(const SharedObjects&) = delete;
  SharedObjects& operator=(const SharedObjects&) = delete;

  // The runtime the objects live in, for the writes made as the collector
  // frees them.
  void setRuntime(ScriptRuntime* rt) { rt_ = rt; }
  void setStorage(LocalStoragePort* storage) { storage_ = storage ? storage : &noStorage_; }
  void setPanels(PanelManager* panels) { panels_ = panels ? panels : &noPanels_; }
  void setSettings(SettingsStore* settings) { settings_ = settings ? settings : &noSettings_; }
  // The administrator's LocalStorageLimit (1-5; anything else: no cap).
  void setAdministratorLimit(int level) { administratorLevel_ = level; }
  void setAmf0Settings(const Amf0Settings& settings) { amf0_ = settings; }
  // The URL of the movie a clip plays in.
  void setMovieUrls(std::function<std::string(MovieClip*)> urls) { movieUrls_ = std::move(urls); }
  std::string movieUrlOf(MovieClip* clip) const { return movieUrls_ ? movieUrls_(clip) : std::string(); }
  // The object whose members are the constructors Object.registerClass
  // recorded, by name: typed objects are written and read through it.
  void setClassTable(std::function<ScriptObject*()> table) { classTable_ = std::move(table); }

  // The object already made for this place, or null.
  ScriptObject* find(const std::string& path) const;
  // Gives a new SharedObject its record and reads its file; false when
  // the place is taken by another object.
  bool initialise(ScriptRuntime& rt, ScriptObject* object, const std::string& name, const SharedObjectPlace& place,
                  bool privileged);

  FlushResult flush(ScriptRuntime& rt, SharedObjectRecord& record, double minDiskSpace, bool mayAsk = true);
  // The size of the contents, 0 when nothing is stored.
  int64_t size(ScriptRuntime& rt, SharedObjectRecord& record);
  // data becomes a new empty object; the object is written at once.
  void clear(ScriptRuntime& rt, SharedObjectRecord& record);

  // The storage limit of a record's domain in bytes; -1 never, -2 no limit.
  int64_t storageLimit(const SharedObjectRecord& record);
  int64_t diskUsage(const std::string& folder) { return storage_->folderUsage(folder, ""); }
  // Deletes a domain's files; its open objects are written again at their
  // next flush.
  bool deleteAll(const std::string& folder);

  // Every changed object is written without asking (the player closes).
  void flushAll(ScriptRuntime& rt);
  // A record's object is being freed: what changed is written without
  // asking and the record leaves the registry.
  void collected(SharedObjectRecord& record);

 private:
  void settle(ScriptRuntime& rt, int32_t flushId);
  // flush without holding the object (which may be going away).
  FlushResult flushNow(ScriptRuntime& rt, SharedObjectRecord& record, double minDiskSpace, bool mayAsk);
  bool write(SharedObjectRecord& record, std::vector<uint8_t> bytes);

  ScriptRuntime* rt_ = nullptr;
  LocalStoragePort noStorage_;
  LocalStoragePort* storage_ = &noStorage_;
  PanelManager noPanels_;
  PanelManager* panels_ = &noPanels_;
  SettingsStore noSettings_;
  SettingsStore* settings_ = &noSettings_;
  int administratorLevel_ = 0;
  Amf0Settings amf0_;
  std::function<std::string(MovieClip*)> movieUrls_;
  std::function<ScriptObject*()> classTable_;
  std::map<std::string, SharedObjectRecord*> byPath_;
  int32_t nextFlushId_ = 1;
};

}  // namespace lumora
