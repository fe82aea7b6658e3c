/*
 * Maps methods 5, 1 and 19 to opening, closing and exchanging text on the embedder's local
 * channel. Before acting it checks that the channel exists and is allowed, that the caller has
 * local-file rights, and that the port lies in the configured range.
 */
#include "bindings/local_text_channel_natives.h"

#include "bindings/script_embedder.h"
#include "net/local_text_channel.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// The channel reaches any program listening on the machine, so only movies
// that already run with local-file rights get it, and the administrator
// can close it for them too.
LocalTextChannel* permittedChannel(NativeCallRecord& call) {
  LocalTextChannel* channel = embedderOf(call.rt).textChannel();
  if (!channel || !channel->settings().allowed) return nullptr;
  if (!call.rt.host().localFileContext(call.target)) return nullptr;
  return channel;
}

}  // namespace

void localTextChannelNatives(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  if (call.method != 1 && call.method != 5 && call.method != 19) return;
  if (call.args.empty()) return;
  // open and close answer false on any refusal. exchange sets a result only when it gets a reply,
  // and otherwise leaves the result as it was.
  if (call.method != 19) call.result = ScriptValue::boolean(false);
  LocalTextChannel* channel = permittedChannel(call);
  if (!channel) return;
  const double number = toNumber(rt, call.args[0]);
  const LocalTextChannelSettings& s = channel->settings();
  // The range test includes the last port and comes before truncation. With a last port of 5000,
  // the value 5000.5 passes and becomes 5000, while NaN fails.
  if (!(number >= s.firstPort && number < s.lastPort + 1.0)) return;
  const int port = static_cast<int>(number);
  switch (call.method) {
    case 5: call.result = ScriptValue::boolean(channel->open(port)); return;
    case 1: call.result = ScriptValue::boolean(channel->close(port)); return;
    case 19: {
      const std::string text = toText(rt, call.args.size() > 1 ? call.args[1] : ScriptValue());
      std::string reply;
      if (channel->exchange(port, text, reply))
        call.result = ScriptValue::string(ScriptString::make(reply, rt.version()));
      return;
    }
    default: return;
  }
}

}  // namespace lumora
