/*
 * Keeps player settings in script objects managed by SharedObjects. objectFor finds or creates
 * each domain's settings object once, holds it and caches it in opened_, and dataOf reaches that
 * object's data member. store writes one member and flushes the record. Both getSetting and
 * setSetting go through firstUse, which clears a leftover one-run allow once per domain per run,
 * while getSetting seeds defaults without overriding. Storing under a named domain also marks that
 * domain in the global object's domains member.
 */
#include "bindings/stored_settings.h"

#include "bindings/shared_object_paths.h"
#include "bindings/shared_objects.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

namespace {

// A global setting name paired with the value it is seeded with when the global object is read.
struct Default {
  const char* name;
  SettingValue value;
};

// getSetting("") stores these with override false on every call, so each entry only fills a member
// that is still nullish.
const Default kGlobalDefaults[] = {
    {"gain", 50.0},
    {"echosuppression", false},
    {"defaultmicrophone", std::string()},
    {"defaultcamera", std::string()},
    {"defaultklimit", 100.0},
    {"defaultalways", false},
    {"windowlessDisable", false},
    {"crossdomainAllow", false},
    {"crossdomainAlways", false},
};

// Kinds other than boolean, number and string, such as undefined or objects, give the empty
// variant, so a missing member reads as empty.
SettingValue settingOf(const ScriptValue& v) {
  switch (v.kind()) {
    case ValueKind::Boolean: return v.asBoolean();
    case ValueKind::Number: return v.asNumber();
    case ValueKind::String: return v.asString()->narrow();
    default: return {};
  }
}

// The reverse of settingOf; an empty variant becomes a default-constructed ScriptValue.
ScriptValue valueOf(ScriptRuntime& rt, const SettingValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return ScriptValue::boolean(*b);
  if (const double* d = std::get_if<double>(&v)) return ScriptValue::number(*d);
  if (const std::string* s = std::get_if<std::string>(&v)) return ScriptValue::string(ScriptString::make(*s, 7));
  return ScriptValue();
}

// A null object gives a default-constructed value, which lets callers pass the result of a failed
// dataOf.
ScriptValue member(ScriptRuntime& rt, ScriptObject* object, const std::string& name) {
  ScriptValue out;
  if (object) object->get(rt, Atom::intern(name).get(), out, false);
  return out;
}

}  // namespace

// Releases the one hold objectFor took for each cached object.
StoredSettings::~StoredSettings() {
  for (auto& [domain, object] : opened_) object->unhold();
}

// Results are cached per domain string, so each object is opened at most once. A null result is
// not cached, so a failed open is tried again on the next call.
ScriptObject* StoredSettings::objectFor(const std::string& domain) {
  // Settings objects are named by domains that came from URLs; anything
  // else gets no object rather than a path.
  if (!domain.empty() && !validStorageHost(domain)) return nullptr;
  auto it = opened_.find(domain);
  if (it != opened_.end()) return it->second;
  // A domain d gives the name d + "/settings"; the empty domain gives "settings".
  const std::string name = domain.empty() ? "settings" : domain + "/settings";
  const SharedObjectPlace place = settingsObjectPlace(name);
  // An object SharedObjects already has at this path is reused instead of being created again, but
  // it is still held and cached here.
  ScriptObject* object = objects_.find(place.path);
  if (!object) {
    object = rt_.heap().create(rt_.global());
    if (!object) return nullptr;
    ScriptValue keep = ScriptValue::object(object);
    // When initialisation fails, the new object is neither held nor cached.
    if (!objects_.initialise(rt_, object, name, place, true)) return nullptr;
    object->hold();
  } else {
    object->hold();
  }
  // Both branches take exactly one hold, which the destructor releases.
  opened_[domain] = object;
  return object;
}

ScriptObject* StoredSettings::dataOf(const std::string& domain) {
  // A failed objectFor passes null to SharedObjectRecord::of; the data member counts only when it
  // is an object.
  SharedObjectRecord* record = SharedObjectRecord::of(objectFor(domain));
  return record ? record->data.asObject() : nullptr;
}

void StoredSettings::store(const std::string& domain, const std::string& name, const SettingValue& value,
                           bool override) {
  ScriptObject* data = dataOf(domain);
  if (!data) return;
  // Without override, any non-nullish stored value wins; this is how defaults avoid overwriting
  // what was saved.
  if (!override && !member(rt_, data, name).isNullish()) return;
  data->put(rt_, Atom::intern(name).get(), valueOf(rt_, value));
  // objectFor hits the cache that dataOf just filled, so every write is flushed at once.
  if (SharedObjectRecord* record = SharedObjectRecord::of(objectFor(domain))) objects_.flush(rt_, *record, 0, false);
  if (domain.empty()) return;
  // The global object lists every domain that stored a setting.
  ScriptObject* global = dataOf("");
  if (!global) return;
  ScriptValue domains = member(rt_, global, "domains");
  if (!domains.isObject()) {
    domains = ScriptValue::object(rt_.heap().create(rt_.global()));
    global->put(rt_, Atom::intern("domains").get(), domains);
  }
  // A domain already marked with a boolean stops here, so the global object is written and flushed
  // only the first time that domain stores anything.
  if (!domains.isObject() || member(rt_, domains.asObject(), domain).isBoolean()) return;
  domains.asObject()->put(rt_, Atom::intern(domain).get(), ScriptValue::boolean(true));
  if (SharedObjectRecord* record = SharedObjectRecord::of(objectFor(""))) objects_.flush(rt_, *record, 0, false);
}

SettingValue StoredSettings::getSetting(const std::string& domain, const std::string& name) {
  if (domain.empty()) {
    // All nine defaults are offered on each global read; only the ones still nullish are written.
    for (const Default& d : kGlobalDefaults) store("", d.name, d.value, false);
    return settingOf(member(rt_, dataOf(""), name));
  }
  ScriptObject* data = dataOf(domain);
  if (!data) return {};
  // firstUse runs before the domain defaults and the read, so a one-run allow loaded from disk is
  // already false when it is returned.
  firstUse(domain);
  // The domain's always and klimit defaults copy the global ones. A non-boolean defaultalways
  // counts as false, and a non-number defaultklimit counts as 100.
  const SettingValue globalAlways = settingOf(member(rt_, dataOf(""), "defaultalways"));
  const SettingValue globalLimit = settingOf(member(rt_, dataOf(""), "defaultklimit"));
  store(domain, "allow", false, false);
  const bool always = std::holds_alternative<bool>(globalAlways) && std::get<bool>(globalAlways);
  const double klimit = std::holds_alternative<double>(globalLimit) ? std::get<double>(globalLimit) : 100.0;
  store(domain, "always", SettingValue(always), false);
  store(domain, "klimit", SettingValue(klimit), false);
  return settingOf(member(rt_, data, name));
}

// An allow that was not to be remembered, left from an earlier run, goes
// at the domain's first use in this run (a read or a write, so an answer
// given in this run is not taken back by the next read).
void StoredSettings::firstUse(const std::string& domain) {
  // The insert succeeds only once per domain, so the reset runs once per run; the global (empty)
  // domain is skipped.
  if (domain.empty() || !seenThisRun_.insert(domain).second) return;
  ScriptObject* data = dataOf(domain);
  const ScriptValue always = member(rt_, data, "always");
  const ScriptValue allow = member(rt_, data, "allow");
  // Only an allow of true with always not true is reset, and override true forces the write past
  // the stored value.
  if (!(always.isBoolean() && always.asBoolean()) && allow.isBoolean() && allow.asBoolean())
    store(domain, "allow", false, true);
}

void StoredSettings::setSetting(const std::string& domain, const std::string& name, const SettingValue& value,
                                bool override) {
  // firstUse must come first. If it ran after the store, setting allow to true with always false
  // would be cleared within this same call.
  firstUse(domain);
  store(domain, name, value, override);
}

void StoredSettings::commit(const std::string& domain) {
  // Flushes the global object, then the domain's; with an empty domain the global object is
  // flushed twice.
  for (const std::string& d : {std::string(), domain}) {
    if (SharedObjectRecord* record = SharedObjectRecord::of(objectFor(d))) objects_.flush(rt_, *record, 0, false);
  }
}

}  // namespace lumora
