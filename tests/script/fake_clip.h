/*
 * Implements the MovieClip interface with fixed answers so tests can hand clips to the script
 * engine. The constructor creates the clip's script object on the runtime heap and links it to
 * this clip. The destructor detaches the clip's handle and releases that link, so values naming a
 * destroyed clip no longer reach it.
 */
#pragma once
// A display-list clip as the script engine sees it, for tests.
#include <string>

#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora::test {

class FakeClip : public MovieClip {
 public:
  FakeClip(ScriptRuntime& rt, std::string path, ClipKind kind = ClipKind::Sprite, int version = 7)
      : path_(std::move(path)), kind_(kind), version_(version) {
    object_ = rt.heap().create(rt.global());
    object_->setOwnerClip(this);
  }
  ~FakeClip() override {
    detachHandle();
    object_->releaseOwnerClip();
  }
  std::string dotPath() const override { return path_; }
  ScriptObject* scriptObject() override { return object_; }
  ClipKind kind() const override { return kind_; }
  int movieVersion() const override { return version_; }
  MovieClip* parentClip() override { return parent; }
  // Climbs parent links until it finds a clip with no parent, so a clip without a parent is its
  // own root.
  MovieClip* rootClip() override { return parent ? parent->rootClip() : this; }
  int32_t frameCount() override { return frames; }

  MovieClip* parent = nullptr;
  int32_t frames = 1;

 private:
  std::string path_;
  ClipKind kind_;
  int version_;
  ScriptObject* object_;
};

}  // namespace lumora::test
