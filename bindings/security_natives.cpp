/*
 * Serves both System.security methods: each argument becomes text, and the list goes to the host's
 * allowDomain with the calling clip, with true for method 1. Other methods, or no arguments, leave
 * the result cleared.
 */
#include "bindings/security_natives.h"

#include <string>
#include <vector>

#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"

namespace lumora {

void securityNatives(NativeCallRecord& call) {
  call.result.clear();
  if ((call.method != 0 && call.method != 1) || call.args.empty()) return;
  std::vector<std::string> domains;
  for (const ScriptValue& arg : call.args) domains.push_back(toText(call.rt, arg));
  call.rt.host().allowDomain(call.target, domains, call.method == 1);
}

}  // namespace lumora
