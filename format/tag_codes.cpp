/*
 * Looks up codes and names in a table expanded from LUMORA_TAG_TABLE; each lookup is a linear scan
 * in table order, and the first match wins.
 */
#include "format/tag_codes.h"

#include <cstring>

namespace lumora {

namespace {
struct TagInfo {
  int code;
  const char* name;
  TagKind kind;
};

constexpr TagInfo kTags[] = {
#define LUMORA_TAG_INFO(code, name, kind) {code, #name, TagKind::kind},
    LUMORA_TAG_TABLE(LUMORA_TAG_INFO)
#undef LUMORA_TAG_INFO
};

const TagInfo* find(int code) {
  for (const auto& t : kTags)
    if (t.code == code) return &t;
  return nullptr;
}
}  // namespace

const char* tagName(int code) {
  const TagInfo* t = find(code);
  return t ? t->name : nullptr;
}

TagKind tagKind(int code) {
  const TagInfo* t = find(code);
  return t ? t->kind : TagKind::Ignored;
}

int tagCodeByName(const char* name) {
  if (!name) return -1;
  // Names match exactly and case-sensitively; a null name returns -1 up front.
  for (const auto& t : kTags)
    if (std::strcmp(t.name, name) == 0) return t.code;
  return -1;
}

}  // namespace lumora
