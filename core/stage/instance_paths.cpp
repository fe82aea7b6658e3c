/*
 * Builds an instance's slash and dot target paths by collecting names from the instance up to its
 * level root, then writing them root-first after a prefix for the level. A level root is a child
 * of the stage root, and the stage root has no parent.
 */
#include "core/stage/instance_paths.h"

#include <vector>

#include "core/stage/instance.h"

namespace lumora {
namespace {

// The names from the level root down (not including the root), and the
// root's level number; false when the instance is not under a level.
bool pathNames(const Instance& instance, std::vector<const std::string*>& names, int32_t& level) {
  const Instance* i = &instance;
  // An instance that runs out of parents before reaching a level root (the stage root or a
  // detached tree) fails. Names are collected from the bottom, so past kMaxPathNesting the topmost
  // names are the ones dropped.
  for (; i && !isLevelRoot(*i); i = i->parent) {
    if (!i->parent) return false;
    if (int(names.size()) < kMaxPathNesting) names.push_back(&i->name);
  }
  if (!i) return false;
  // A level root's depth is its level number.
  level = i->depth;
  return true;
}

const std::string& shown(const std::string* name) {
  static const std::string unnamed = "?";
  // An unnamed instance shows as "?".
  return name->empty() ? unnamed : *name;
}

}  // namespace

bool isLevelRoot(const Instance& instance) { return instance.parent && !instance.parent->parent; }

Instance* levelRootOf(Instance* instance) {
  while (instance && instance->parent && instance->parent->parent) instance = instance->parent;
  // Null for a null instance or the stage root.
  return instance && instance->parent ? instance : nullptr;
}

const Instance* levelRootOf(const Instance* instance) { return levelRootOf(const_cast<Instance*>(instance)); }

std::string slashPath(const Instance& instance) {
  std::vector<const std::string*> names;
  int32_t level = 0;
  if (!pathNames(instance, names, level)) return std::string();
  // Level 0 has an empty prefix: a and b below it give "/a/b", the root alone gives "" and so "/".
  // On level 2 the same names give "_level2/a/b".
  std::string path = level == kBootstrapLevel ? "_global" : level == 0 ? "" : "_level" + std::to_string(level);
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + shown(*it);
  return path.empty() ? "/" : path;
}

std::string dotPath(const Instance& instance) {
  std::vector<const std::string*> names;
  int32_t level = 0;
  if (!pathNames(instance, names, level)) return std::string();
  // Dot paths always carry a prefix, so level 0 with names a and b gives "_level0.a.b".
  std::string path = level == kBootstrapLevel ? "_global" : "_level" + std::to_string(level);
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "." + shown(*it);
  return path;
}

}  // namespace lumora
