#pragma once
// SharedObject (native class 2106). Prototype methods: 0 connect, 1 send
// (server objects, not here), 2 flush([minDiskSpace]), 3 close(),
// 4 getSize(), 5 setFps (server objects), 6 clear(). Called from the
// bootstrap's static methods: 202 the object already made for (name,
// [localPath]) or null, 204 (object, name, [localPath]) initialises a new
// one, 203 and 205 their server forms (null and false here), 206
// deleteAll(url) and 207 getDiskUsage(url), for local-file movies only.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kSharedObjectNativeClass = 2106;

void sharedObjectNatives(NativeCallRecord& call);
inline constexpr NativeClass kSharedObjectNatives{kSharedObjectNativeClass, "SharedObject", sharedObjectNatives};

}  // namespace lumora
