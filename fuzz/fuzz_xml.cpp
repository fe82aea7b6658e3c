// Arbitrary text through the XML reader: the first byte picks the version
// (5, 6 or 7), ignoreWhite and System.useCodepage; the rest is parsed into
// a document, written back and parsed again, and every token of the raw
// tokenizer is read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/lib/xml/xml_node.h"
#include "format/xml_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  XmlTextRules rules;
  rules.version = 5 + mode % 3;
  rules.useCodepage = mode & 0x10;
  const bool ignoreWhite = mode & 0x20;

  XmlTokenizer tokenizer(text, ignoreWhite, rules);
  XmlToken token;
  for (int n = 0; n < 1 << 20 && tokenizer.next(token) == kXmlOk; ++n) {
  }

  ScriptRuntime rt;
  registerLibraryClasses(rt);
  makeGlobalObject(rt);
  rt.setCode(CodeVersion::of(rules.version, true));
  XmlLimits limits;
  limits.maxNodes = 1 << 16;
  ScriptValue document = ScriptValue::object(rt.heap().create(rt.global()));
  XmlNode* node = XmlNode::attach(document.asObject(), XmlNode::kElement, true);
  parseXmlDocument(rt, document.asObject(), text, ignoreWhite, rules, limits);
  const std::string written = serializeXml(rt, *node);
  parseXmlDocument(rt, document.asObject(), written, ignoreWhite, rules, limits);
  ScriptValue copy = ScriptValue::object(cloneXmlNode(rt, *node, true));
  return 0;
}
