#include "script/lib/string_split.h"

#include <string_view>
#include <vector>

#include "script/vm/array_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

class Pieces {
 public:
  Pieces(ScriptRuntime& rt, std::optional<int32_t> limit) : rt_(rt), limit_(limit) {}

  // A negative limit can never be reached.
  bool full() const { return limit_ && *limit_ >= 0 && list_.size() >= static_cast<size_t>(*limit_); }
  void add(std::u16string_view units) {
    list_.push_back(ScriptValue::string(ScriptString::fromUnits(std::u16string(units), rt_.version() < 6)));
  }
  ScriptValue array() const { return makeArray(rt_, list_); }

 private:
  ScriptRuntime& rt_;
  std::optional<int32_t> limit_;
  std::vector<ScriptValue> list_;
};

void splitAtEveryUnit(std::u16string_view s, Pieces& pieces) {
  for (size_t i = 0; i < s.size() && !pieces.full(); ++i) pieces.add(s.substr(i, 1));
}

// New mode: the whole separator must match; the walk resumes after it.
void splitAtSeparator(std::u16string_view s, std::u16string_view sep, Pieces& pieces) {
  size_t start = 0;
  for (size_t i = 0; !pieces.full();) {
    if (i == s.size()) {
      pieces.add(s.substr(start));
      return;
    }
    if (s.substr(i, sep.size()) == sep) {
      pieces.add(s.substr(start, i - start));
      i += sep.size();
      start = i;
    } else {
      ++i;
    }
  }
}

// Old mode: one unit at a time against the whole separator.
void splitAtUnit(std::u16string_view s, std::u16string_view sep, Pieces& pieces) {
  size_t start = 0;
  for (size_t i = 0; i <= s.size() && !pieces.full(); ++i) {
    if (i == s.size() || s.substr(i, 1) == sep) {
      pieces.add(s.substr(start, i - start));
      start = i + 1;
    }
  }
}

}  // namespace

ScriptValue splitString(ScriptRuntime& rt, const ScriptString& s, const SplitRequest& request) {
  Pieces pieces(rt, request.limit);
  const std::u16string_view units = s.units();
  const ScriptString* sep = request.separator;
  // 1. An empty string in new mode: nothing for an empty separator, else
  //    one empty piece.
  if (units.empty() && request.newMode) {
    if (!(sep && sep->isEmpty())) pieces.add(u"");
    return pieces.array();
  }
  // 2. The whole string: no separator in new mode, an empty one in old mode.
  if (request.newMode ? !sep : (sep && sep->isEmpty())) {
    pieces.add(units);
    return pieces.array();
  }
  // 3. Walk the units.
  const std::u16string_view separator = sep ? std::u16string_view(sep->units()) : std::u16string_view(u",");
  if (!request.newMode) {
    splitAtUnit(units, separator, pieces);
  } else if (separator.empty()) {
    splitAtEveryUnit(units, pieces);
  } else {
    splitAtSeparator(units, separator, pieces);
  }
  return pieces.array();
}

}  // namespace lumora
