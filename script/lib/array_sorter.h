#pragma once
// The sorting engine behind Array.prototype.sort and sortOn. The element
// values are copied once into the sorter, and the sort permutes only the
// integer permutation p (p[k] is the index of the value that goes to place
// k); the values never move, so a comparison function that changes the
// array meanwhile cannot disturb the sort.
//
// The sort is a quicksort with the first element of a range as pivot. Only
// a comparison result above 0 counts ("place the first value after the
// second"), which together with the pivot choice fixes the order of equal
// elements, and with it the output scripts see. The ranges still to sort are
// kept on a heap stack, left range first, so an already sorted array of any
// size cannot exhaust the machine stack, and the comparison function sees
// the same calls in the same order as a recursive sort would make.
#include <cstdint>
#include <vector>

#include "script/vm/atom.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;
class MovieClip;

enum ArraySortFlag : int32_t {
  kSortCaseInsensitive = 1,
  kSortDescending = 2,
  kSortUniqueSort = 4,
  kSortReturnIndexedArray = 8,
  kSortNumeric = 16,
};

struct ArraySortRequest {
  ScriptValue compareFunction;  // undefined: no function
  int32_t flags = 0;
  bool sortOn = false;
  std::vector<AtomRef> fields;  // sortOn: the field names in order
};

class ArraySorter {
 public:
  ArraySorter(ScriptRuntime& rt, MovieClip* target, ArraySortRequest request);

  // Sorts `array` as the flags say and returns the result of the call: the
  // array itself, a new Array of indexes, or the number 0 when UNIQUESORT
  // found two equal elements. Undefined when a new Array cannot be made.
  ScriptValue sort(ScriptObject* array);

  // The comparisons without a function: three-way, negative when a goes first.
  int defaultCompare(const ScriptValue& a, const ScriptValue& b) const;
  int fieldCompare(const ScriptValue& a, const ScriptValue& b) const;

 private:
  // Above 0 when a goes after b.
  double compare(const ScriptValue& a, const ScriptValue& b);
  int compareWithoutFunction(const ScriptValue& a, const ScriptValue& b) const;
  void quicksort();

  ScriptRuntime& rt_;
  MovieClip* target_;
  ArraySortRequest request_;
  std::vector<ScriptValue> values_;
  std::vector<uint32_t> p_;
};

}  // namespace lumora
