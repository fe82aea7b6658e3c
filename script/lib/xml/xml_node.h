#pragma once
// The XML node model behind XMLNode and XML objects. Every node is the
// native data of its own script object, made with the node, so a node read
// twice is the same object and the collector decides when a node goes:
// nodes refer to parent, children, attributes and owning document through
// counted values, and a node lives while the document or any script value
// reaches it.
//
// Invariants: a child's `parent` is the node whose `children` holds it at
// position `index`; the `childNodes` Array, once made, holds the same
// objects in the same order; a node is never its own ancestor (appending
// or inserting into a descendant is refused).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/vm/script_object.h"
#include "format/xml_tokenizer.h"

namespace lumora {

class ScriptRuntime;

constexpr uint16_t kXmlNodeObject = 253;

struct XmlLimits {
  // A document holding more nodes stops parsing with the out-of-memory
  // status, so a hostile document cannot exhaust memory.
  size_t maxNodes = size_t(1) << 20;
};

struct XmlDocumentData {
  std::optional<std::string> xmlDecl;
  std::optional<std::string> docTypeDecl;
  std::optional<std::string> contentType;  // set explicitly
  int ignoreWhite = -1;                    // -1 inherit, else 0 or 1
  int loaded = -1;                         // -1 never set
  int32_t status = 0;
};

class XmlNode final : public NativeData {
 public:
  static constexpr uint8_t kElement = 1;
  static constexpr uint8_t kText = 3;

  // The node of an object, or null when it is not an XMLNode or XML object.
  static XmlNode* of(ScriptObject* object);
  static XmlNode* of(const ScriptValue& value) { return of(value.objectOrClipObject()); }
  // Gives `object` a node (a document with `document`).
  static XmlNode* attach(ScriptObject* object, uint8_t type, bool document);
  // A new object with XMLNode.prototype of the running _global; null when
  // no object could be made.
  static ScriptObject* create(ScriptRuntime& rt, uint8_t type, std::string text);

  bool isDocument() const { return doc.has_value(); }
  bool isElement() const { return type == kElement; }
  ScriptObject* parentObject() const { return parent.asObject(); }
  XmlNode* parentNode() const { return parent.isObject() ? of(parent.asObject()) : nullptr; }
  ScriptObject* sibling(int offset) const;

  void markChildren(GcMarker& marker) override;

  uint8_t type = kElement;
  std::string name;   // elements
  std::string value;  // other nodes
  ScriptObject* self = nullptr;  // the object that owns this data
  ScriptValue parent;
  std::vector<ScriptValue> children;
  size_t index = 0;
  ScriptValue attributes;  // an object once made
  ScriptValue childNodes;  // an Array once asked for
  ScriptValue document;    // the owning document
  bool registered = false;
  std::optional<XmlDocumentData> doc;
  // Document properties written on nodes that are not documents (the
  // prototypes that scripts give defaults such as ignoreWhite).
  std::vector<std::pair<AtomRef, ScriptValue>> stored;
};

// An own record that holds an attribute (not __proto__ or an accessor).
struct PropertyRecord;
bool isAttributeRecord(const PropertyRecord* record);

// ---- tree operations (all keep the invariants above) ----
// Detaches `node` from its parent; false when it had none.
bool removeXmlNode(ScriptRuntime& rt, ScriptObject* node);
// Appends `node` to `parent` (moving it from any other parent); a node
// already a child of `parent` stays where it is. False when refused.
bool appendXmlChild(ScriptRuntime& rt, ScriptObject* parent, ScriptObject* node);
// Inserts `node` before the child `before` of `parent`.
bool insertXmlBefore(ScriptRuntime& rt, ScriptObject* parent, ScriptObject* node, ScriptObject* before);
// The childNodes Array, made when missing.
ScriptValue xmlChildNodes(ScriptRuntime& rt, XmlNode& node);
// The attributes object, made when missing.
ScriptObject* xmlAttributes(ScriptRuntime& rt, XmlNode& node);
// A copy (with copies of every descendant when deep); null when out of memory.
ScriptObject* cloneXmlNode(ScriptRuntime& rt, XmlNode& node, bool deep);

// ---- documents ----
// Replaces the content of the document by parsing `text`; sets and returns
// the status.
int parseXmlDocument(ScriptRuntime& rt, ScriptObject* document, std::string_view text, bool ignoreWhite,
                     XmlTextRules rules, const XmlLimits& limits = {});
// The document's declarations (when not empty), then the node.
std::string serializeXml(ScriptRuntime& rt, XmlNode& node);

// ---- namespaces ----
// The URI bound to `prefix` here or in an ancestor; false when none is.
bool xmlNamespaceForPrefix(ScriptRuntime& rt, XmlNode& node, std::string_view prefix, std::string& uri);
bool xmlPrefixForNamespace(ScriptRuntime& rt, XmlNode& node, std::string_view uri, std::string& prefix);
std::string_view xmlPrefixOf(std::string_view name);
std::string_view xmlLocalNameOf(std::string_view name);

}  // namespace lumora
