#include "script/vm/script_runtime.h"

#include <chrono>
#include <cmath>

#include "base/frame_clock.h"
#include "script/vm/native_registration.h"
#include "script/vm/property_record.h"
#include "script/vm/script_host.h"
#include "script/vm/script_object.h"

namespace lumora {

BytecodeRunner::~BytecodeRunner() = default;
PathResolver::~PathResolver() = default;

// Each dot-separated segment is a get with __resolve, so "a.b" reads a, then b of it; a miss or a
// non-object value gives null, and an empty prefix gives the scope itself.
ScriptObject* PathResolverStandIn::resolvePrefix(ScriptRuntime& rt, ScriptObject* scope, std::string_view prefix) {
  ScriptObject* o = scope;
  while (o && !prefix.empty()) {
    size_t dot = prefix.find('.');
    std::string_view segment = prefix.substr(0, dot);
    ScriptValue v;
    if (!o->get(rt, Atom::intern(segment).get(), v, true)) return nullptr;
    o = v.objectOrClipObject();
    prefix = dot == std::string_view::npos ? std::string_view() : prefix.substr(dot + 1);
  }
  return o;
}

namespace {

// Stands in for the host's clock until the player sets it.
int32_t processClock() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return maskClock(uint32_t(uint64_t(ms)));
}

}  // namespace

namespace {
ScriptHostStandIn standInHost;
}  // namespace

ScriptRuntime::ScriptRuntime() : host_(&standInHost) {
  setClock(processClock);
  setHeapCeiling(ObjectHeap::kDefaultCeiling);
  nativeClasses_.add(engineClasses());
}

void ScriptRuntime::setHost(ScriptHost* host) { host_ = host ? host : &standInHost; }

void ScriptRuntime::stopAt(ScriptLimit limit) {
  // Only the first limit of a run reaches the host; later ones while aborted just keep the flag
  // set.
  if (!abort_) noteLimit(limit);
  abort_ = true;
}

void ScriptRuntime::noteLimit(ScriptLimit limit) { host_->limitReached(limit); }

void ScriptRuntime::setHeapCeiling(size_t bytes) {
  heap_.setCeiling(bytes, [this] { stopAt(ScriptLimit::Memory); });
}

void ScriptRuntime::setClock(MillisecondClock clock) {
  // A null clock falls back to the process clock, and the start time is taken anew.
  clock_ = clock ? std::move(clock) : MillisecondClock(processClock);
  startTime_ = this->clock();
}

int32_t ScriptRuntime::clock() const { return maskClock(uint32_t(clock_())); }

// Counted modulo 2^31, so the time stays non-negative across the clock's wrap.
int32_t ScriptRuntime::timeSinceStart() const { return maskClock(uint32_t(clock()) - uint32_t(startTime_)); }

double ScriptRuntime::wallClock() const {
  if (!std::isnan(wallClockStart_)) return wallClockStart_ + double(timeSinceStart());
  using namespace std::chrono;
  return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void ScriptRuntime::forgetChangedVariables() {
  // Clearing the bit lets the next change enter the record again.
  for (RefPtr<PropertyRecord>& record : changed_) record->attributes &= ~kChangedVariable;
  changed_.clear();
}

ScriptRuntime::~ScriptRuntime() {
  // The changed records and the hold on the global are dropped before the heap destroys every
  // object.
  changed_.clear();
  if (global_) global_->unhold();
  global_ = nullptr;
  heap_.destroyAll();
}

void ScriptRuntime::setGlobal(ScriptObject* global) {
  // The new global is held before the old one is released, so setting the same object again cannot
  // free it.
  if (global) global->hold();
  if (global_) global_->unhold();
  global_ = global;
}

ScriptValue ScriptRuntime::text(std::string_view ascii) const {
  return ScriptValue::string(ScriptString::make(ascii, code_.version));
}

}  // namespace lumora
