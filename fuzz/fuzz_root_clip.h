#pragma once
// The root clip of level 0 that the action fuzz targets run their lists in.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora::fuzz {

// An action fuzz input: the first byte picks the version (4 to 7), the rest
// is the list, copied into a buffer of exactly its size so that any read
// past its end is caught.
struct ActionInput {
  ActionInput(const uint8_t* data, size_t size)
      : version(4 + data[0] % 4), bytes(new uint8_t[size - 1]), list(bytes.get(), size - 1) {
    std::copy(data + 1, data + size, bytes.get());
  }
  int version;
  std::unique_ptr<uint8_t[]> bytes;
  std::span<const uint8_t> list;
};

class RootClip final : public MovieClip {
 public:
  RootClip(ScriptRuntime& rt, int version) : version_(version) {
    object_ = rt.heap().create(rt.global());
    if (object_) object_->setOwnerClip(this);
  }
  ~RootClip() override {
    detachHandle();
    if (object_) object_->releaseOwnerClip();
  }
  std::string dotPath() const override { return "_level0"; }
  ScriptObject* scriptObject() override { return object_; }
  int movieVersion() const override { return version_; }
  int32_t frameCount() override { return 3; }

 private:
  int version_;
  ScriptObject* object_ = nullptr;
};

}  // namespace lumora::fuzz
