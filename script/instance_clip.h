#pragma once
// The movie clip that scripts see for a display-list instance: the core's
// InstanceObject and the script engine's MovieClip in one, holding the
// instance's script object for exactly as long as the instance lives.
#include <string>

#include "core/instance.h"
#include "core/instance_object.h"
#include "script/movie_clip.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;

class InstanceClip final : public InstanceObject, public MovieClip {
 public:
  InstanceClip(ScriptRuntime& rt, Instance& instance);
  ~InstanceClip() override;

  Instance& instance() { return instance_; }
  // The clip of an instance, or null when it has none.
  static InstanceClip* of(Instance* instance);
  static InstanceClip* of(InstanceObject* object);

  // InstanceObject
  bool hasHandler(uint32_t eventBit) const override;

  // MovieClip
  std::string dotPath() const override;
  ScriptObject* scriptObject() override { return object_; }
  ClipKind kind() const override;
  int movieVersion() const override;
  MovieClip* parentClip() override;
  MovieClip* rootClip() override;
  int32_t currentFrame() override;
  int32_t frameCount() override;
  int32_t framesLoaded() override;
  void gotoFrame(int32_t frame, bool play) override;
  int32_t frameOfLabel(std::string_view label) override;
  void play() override;
  void stop() override;
  bool getProperty(int index, ScriptValue& out) override;
  int32_t depth() override { return instance_.depth; }

 private:
  ScriptRuntime& rt_;
  Instance& instance_;
  ScriptObject* object_;
};

}  // namespace lumora
