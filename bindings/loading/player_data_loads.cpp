/*
 * Hands data requests to the player's loader. A request with a window is queued the way getURL's
 * would be. Any other request is queued as a data-object load, whose owner is a ScriptDataOwner
 * for the target, or a plain DataLoadOwner when there is no target. The ScriptDataOwner captures
 * the runtime's global and code version when it is created and restores them around every call it
 * makes to the target. After onData it runs the player's pending actions.
 */
#include "bindings/loading/player_data_loads.h"

#include <string>

#include "core/player/player.h"
#include "script/vm/conversions.h"
#include "script/lib/external_text.h"
#include "script/vm/function_object.h"
#include "bindings/loading/player_clip_loads.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

// The script object waiting for text: byte counts as hidden properties,
// then onData(text) or onData() at the end.
class ScriptDataOwner final : public DataLoadOwner {
 public:
  ScriptDataOwner(ScriptRuntime& rt, Player& player, ScriptObject* target)
      : rt_(&rt), player_(&player), target_(target), global_(rt.global()), code_(rt.code()) {
    // The target and the captured global are held until detach, so the load can still reach them
    // after the script drops its own references.
    target_->hold();
    if (global_) global_->hold();
  }
  ~ScriptDataOwner() override { detach(); }

  void detach() {
    if (target_) target_->unhold();
    if (global_) global_->unhold();
    target_ = global_ = nullptr;
    rt_ = nullptr;
  }

  void bytesTotal(int64_t total) override { setCount("_bytesTotal", double(total)); }
  void bytesLoaded(int64_t loaded) override { setCount("_bytesLoaded", double(loaded)); }

  void loadEnded(const std::vector<uint8_t>& bytes, bool success) override {
    if (!rt_ || !target_) return;
    static AtomRef onData = Atom::intern("onData");
    ScriptRuntime& rt = *rt_;
    InDomain domain(rt, global_, code_);
    std::vector<ScriptValue> args;
    if (success) {
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      const bool codePage = code_.version >= 6 && systemUsesCodepage(rt);
      // The bytes are decoded as external text for the asking code's version, using the system
      // code page for version 6 and later where the system has one; a failed load passes undefined
      // instead.
      args.push_back(ScriptValue::string(decodeExternalText(text, code_.version, codePage)));
    } else {
      args.push_back(ScriptValue());
    }
    ObjectHold keep(target_);
    ScriptValue ignored;
    callMethod(rt, ScriptValue::object(target_), onData.get(), args, ignored);
    Player* player = player_;
    // Actions queued by onData run here while the asking code's domain is still in effect, because
    // domain restores the previous global and code only when it goes out of scope.
    player->runActions();
  }

 private:
  // The _global and version of the code that asked, for the length of a call.
  class InDomain {
   public:
    InDomain(ScriptRuntime& rt, ScriptObject* global, CodeVersion code)
        : rt_(rt), global_(rt.global()), code_(rt.code()) {
      if (global) rt.setGlobal(global);
      rt.setCode(code);
    }
    ~InDomain() {
      if (global_) rt_.setGlobal(global_);
      rt_.setCode(code_);
    }

   private:
    ScriptRuntime& rt_;
    ScriptObject* global_;
    CodeVersion code_;
  };

  void setCount(const char* name, double value) {
    if (!rt_ || !target_) return;
    InDomain domain(*rt_, global_, code_);
    // Negative counts are stored as 0, and the hidden, undeletable property is redefined on every
    // report.
    target_->define(*rt_, Atom::intern(name).get(), ScriptValue::number(value < 0 ? 0 : value), kDontEnum | kDontDelete);
  }

  ScriptRuntime* rt_;
  Player* player_;
  ScriptObject* target_;
  ScriptObject* global_;
  CodeVersion code_;
};

PlayerDataLoads::~PlayerDataLoads() {
  for (auto& weak : owners_) {
    if (auto live = weak.lock()) live->detach();
  }
}

bool PlayerDataLoads::requestData(ScriptRuntime& rt, MovieClip* caller, const DataRequest& r) {
  LoadRequest load;
  load.url = r.url;
  load.from = movieOfCaller(caller, player_);
  if (r.post) {
    // Post requests use method 2; every other request keeps LoadRequest's default method.
    load.method = 2;
    load.postData = r.postData;
    load.contentType = r.contentType;
  }
  if (!r.window.empty()) {
    // The answer goes to a window as getURL's would.
    load.target = r.window;
    player_.loader().queueRequest(std::move(load));
    return true;
  }
  load.kind = LoadKind::DataObject;
  if (r.target) {
    std::erase_if(owners_, [](const std::weak_ptr<ScriptDataOwner>& w) { return w.expired(); });
    auto owner = std::make_shared<ScriptDataOwner>(rt, player_, r.target);
    owners_.push_back(owner);
    load.dataOwner = std::move(owner);
  } else {
    load.dataOwner = std::make_shared<DataLoadOwner>();
  }
  player_.loader().queueRequest(std::move(load));
  return true;
}

}  // namespace lumora
