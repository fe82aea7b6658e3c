/*
 * A fixed array of reference-counted entries forms the chain. add() appends an object or a clip,
 * keeping both its handle and its dot path, and resolve() maps an entry to its current script
 * object. dropRangesOutside() compacts away ranged entries once the code offset leaves their
 * range, and ranged_ lets it return at once when there are none. markChildren() marks each entry's
 * object for the collector.
 */
#include "script/vm/scope_chain.h"

#include "script/vm/garbage_collector.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

bool ScopeChain::add(const ScriptValue& value, uint32_t rangeStart, uint32_t rangeEnd) {
  if (size_ >= kMaxEntries) return false;
  RefPtr<ScopeEntry> entry(new ScopeEntry);
  if (value.isObject()) {
    entry->object = value;
  } else if (MovieClip* clip = value.asClip()) {
    // Keeping both lets resolve prefer the clip now at this path and fall back to the handle.
    entry->clip = RefPtr<ClipHandle>(clip->handle());
    entry->clipPath = clip->dotPath();
  } else {
    return false;
  }
  entry->rangeStart = rangeStart;
  entry->rangeEnd = rangeEnd;
  if (entry->hasRange()) ++ranged_;
  entries_[size_++] = std::move(entry);
  return true;
}

void ScopeChain::dropRangesOutside(uint32_t offset) {
  if (ranged_ == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < size_; ++i) {
    RefPtr<ScopeEntry>& e = entries_[i];
    // The range is inclusive at both ends: with [10, 20], offset 20 keeps the entry and offset 21
    // drops it.
    if (e->hasRange() && (offset < e->rangeStart || offset > e->rangeEnd)) {
      --ranged_;
      continue;
    }
    if (kept != i) entries_[kept] = std::move(e);
    ++kept;
  }
  // Clearing the vacated slots releases the dropped entries and keeps every slot past size_ empty.
  for (size_t i = kept; i < size_; ++i) entries_[i] = RefPtr<ScopeEntry>();
  size_ = kept;
}

ScriptObject* ScopeChain::resolve(ScriptRuntime& rt, size_t i) const {
  const ScopeEntry& e = *entries_[i];
  if (e.object.isObject()) return e.object.asObject();
  MovieClip* clip = rt.paths().findClip(rt, e.clipPath);
  if (!clip && e.clip) clip = e.clip->clip();
  return clip ? clip->scriptObject() : nullptr;
}

void ScopeChain::markChildren(GcMarker& marker) const {
  for (size_t i = 0; i < size_; ++i) {
    const RefPtr<ScopeEntry>& e = entries_[i];
    marker.mark(e->object);
    if (e->clip && e->clip->clip()) marker.mark(e->clip->clip()->scriptObject());
  }
}

}  // namespace lumora
