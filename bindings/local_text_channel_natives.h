#pragma once
// The natives of the text channel to local programs (native class 2341):
// 5 open(port), 19 exchange(port, text), 1 close(port). They reach the
// player's channel (net/local_text_channel.h) through the embedder.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kLocalTextChannelNativeClass = 2341;

void localTextChannelNatives(NativeCallRecord& call);
inline constexpr NativeClass kLocalTextChannelNatives{kLocalTextChannelNativeClass, "local text channel",
                                                      localTextChannelNatives};

}  // namespace lumora
