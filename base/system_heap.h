#pragma once
// The one door from the pools to the system heap. Every chunk of every pool
// and every large block of the general allocator passes through it, so a
// failed request is reported as null in one place, and tests can make the
// system refuse memory to exercise the failure paths.
#include <cstddef>
#include <cstdint>

namespace lumora {

// Null when the system (or the test budget below) refuses.
void* systemAllocate(size_t bytes);
// Null is ignored.
void systemRelease(void* block);

// Blocks handed out by systemAllocate and not yet released.
int64_t systemBlocksInUse();

// While alive, lets `allowed` more system requests succeed and refuses every
// one after that; the previous budget comes back when it ends.
class SystemHeapFailureScope {
 public:
  explicit SystemHeapFailureScope(int64_t allowed);
  ~SystemHeapFailureScope();
  SystemHeapFailureScope(const SystemHeapFailureScope&) = delete;
  SystemHeapFailureScope& operator=(const SystemHeapFailureScope&) = delete;

 private:
  int64_t saved_;
};

}  // namespace lumora
