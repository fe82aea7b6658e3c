#include "script/vm/scope_chain.h"

#include "script/vm/garbage_collector.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

bool ScopeChain::add(const ScriptValue& value, uint32_t rangeStart, uint32_t rangeEnd) {
  if (entries_.size() >= kMaxEntries) return false;
  RefPtr<ScopeEntry> entry(new ScopeEntry);
  if (value.isObject()) {
    entry->object = value;
  } else if (MovieClip* clip = value.asClip()) {
    entry->clip = RefPtr<ClipHandle>(clip->handle());
    entry->clipPath = clip->dotPath();
  } else {
    return false;
  }
  entry->rangeStart = rangeStart;
  entry->rangeEnd = rangeEnd;
  if (entry->hasRange()) ++ranged_;
  entries_.push_back(std::move(entry));
  return true;
}

void ScopeChain::dropRangesOutside(uint32_t offset) {
  if (ranged_ == 0) return;
  std::erase_if(entries_, [&](const RefPtr<ScopeEntry>& e) {
    bool drop = e->hasRange() && (offset < e->rangeStart || offset > e->rangeEnd);
    if (drop) --ranged_;
    return drop;
  });
}

ScriptObject* ScopeChain::resolve(ScriptRuntime& rt, size_t i) const {
  const ScopeEntry& e = *entries_[i];
  if (e.object.isObject()) return e.object.asObject();
  MovieClip* clip = rt.paths().findClip(rt, e.clipPath);
  if (!clip && e.clip) clip = e.clip->clip();
  return clip ? clip->scriptObject() : nullptr;
}

void ScopeChain::markChildren(GcMarker& marker) const {
  for (const auto& e : entries_) {
    marker.mark(e->object);
    if (e->clip && e->clip->clip()) marker.mark(e->clip->clip()->scriptObject());
  }
}

}  // namespace lumora
