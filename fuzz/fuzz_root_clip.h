#pragma once
// The root clip of level 0 that the action fuzz targets run their lists in.
#include <string>

#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora::fuzz {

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
