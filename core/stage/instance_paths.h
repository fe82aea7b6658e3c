#pragma once
// The target paths of an instance as scripts write them: slash syntax
// ("/a/b" on level 0, "_level2/a/b" on another level, "/" for the root of
// level 0) and dot syntax ("_level0.a.b"). An unnamed instance on the way
// contributes "?"; paths are built from at most kMaxPathNesting levels of
// nesting, deeper instances keep only the lowest names.
//
// Paths are built on demand rather than cached, so a rename or a move to
// another level can never leave a stale path behind.
#include <cstdint>
#include <string>

namespace lumora {

struct Instance;

constexpr int kMaxPathNesting = 256;

// The level the player's bootstrap movie runs at; its clip paths are
// written "_global".
constexpr int32_t kBootstrapLevel = 15999;

// The level root above the instance (the instance itself for a root), or
// null for the stage root and detached instances.
Instance* levelRootOf(Instance* instance);
const Instance* levelRootOf(const Instance* instance);
bool isLevelRoot(const Instance& instance);

std::string slashPath(const Instance& instance);
std::string dotPath(const Instance& instance);

}  // namespace lumora
