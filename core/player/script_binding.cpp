#include "core/player/script_binding.h"

#include <new>

#include "core/stage/instance.h"

namespace lumora {

InstanceObject* ScriptBindingStandIn::createInstanceObject(Instance& instance) {
  return new (std::nothrow) InstanceObject;
}

void ScriptBindingStandIn::releaseInstanceObject(Instance& instance) {
  delete instance.object;
  instance.object = nullptr;
}

}  // namespace lumora
