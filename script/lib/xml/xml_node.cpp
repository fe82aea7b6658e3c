/*
 * Keeps the XML tree behind script objects. Each node object carries an XmlNode whose children
 * vector, parent value and index are authoritative. The childNodes Array and the attributes object
 * are made lazily and kept in step. Insertion and removal go through insertXmlBefore and
 * removeXmlNode, which renumber indexes, refresh childNodes and refuse cycles. parseXmlDocument
 * empties a document and rebuilds it from XmlTokenizer tokens while tracking the open element.
 * serializeXml and cloneXmlNode walk the tree with explicit work lists, and namespace lookups scan
 * xmlns attributes from a node up to the root.
 */
#include "script/lib/xml/xml_node.h"

#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/property_record.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"

namespace lumora {
namespace {

Atom* xmlNodeName() {
  // Class name of the objects create makes, interned once.
  static AtomRef name = Atom::intern("XMLNode");
  return name.get();
}

ScriptValue newPlainObject(ScriptRuntime& rt) {
  return ScriptValue::object(newObject(rt, names::object()));
}

}  // namespace

bool isAttributeRecord(const PropertyRecord* r) {
  // Attributes are the plain linked data properties of an attributes object; accessor properties
  // and __proto__ are never treated as attributes.
  return r->linked && !r->accessors && r->name->name() != "__proto__";
}

namespace {

// Visible own records, newest first: the order attributes are written in.
std::vector<PropertyRecord*> recordsNewestFirst(ScriptObject* object, int version) {
  std::vector<PropertyRecord*> records;
  for (PropertyRecord* r = object ? object->firstRecord() : nullptr; r; r = r->next) {
    // Records not visible to the running version are left out.
    if (isAttributeRecord(r) && r->visibleTo(version)) records.push_back(r);
  }
  return {records.rbegin(), records.rend()};
}

void renumber(XmlNode& parent, size_t from) {
  // Only positions from `from` on can have moved, so earlier children keep their index.
  for (size_t i = from; i < parent.children.size(); ++i) {
    if (XmlNode* child = XmlNode::of(parent.children[i])) child->index = i;
  }
}

// The childNodes Array follows the children, when it has been made.
void syncChildNodes(ScriptRuntime& rt, XmlNode& parent) {
  ScriptObject* array = parent.childNodes.asObject();
  if (!array) return;
  // Rebuilt from scratch, length 0 then every child appended, costing one pass over the children.
  setArrayLength(rt, array, 0);
  for (const ScriptValue& child : parent.children) appendArrayElement(rt, array, child);
}

// A node without children can only be its own ancestor, which keeps
// building a deep document linear.
bool isAncestorOrSelf(ScriptObject* candidate, ScriptObject* node) {
  XmlNode* c = XmlNode::of(candidate);
  // Appending a fresh leaf returns at once; only a candidate that has children walks from `node`
  // through each parentObject to the root.
  if (c && c->children.empty()) return candidate == node;
  for (ScriptObject* at = node; at;) {
    if (at == candidate) return true;
    XmlNode* n = XmlNode::of(at);
    at = n ? n->parentObject() : nullptr;
  }
  return false;
}

ScriptValue owningDocumentOf(XmlNode& parent) {
  // Children of a document point to the document itself; deeper nodes take their parent's owner.
  return parent.isDocument() ? ScriptValue::object(parent.self) : parent.document;
}

}  // namespace

XmlNode* XmlNode::of(ScriptObject* object) {
  // Only objects of kind kXmlNodeObject carry an XmlNode; anything else, null included, gives
  // null, so callers use this as their type check.
  if (!object || object->kind() != kXmlNodeObject) return nullptr;
  return static_cast<XmlNode*>(object->native());
}

XmlNode* XmlNode::attach(ScriptObject* object, uint8_t type, bool document) {
  if (!object) return nullptr;
  // The object takes ownership of the XmlNode through setNative, replacing any earlier native
  // data.
  auto data = std::make_unique<XmlNode>();
  XmlNode* node = data.get();
  node->type = type;
  node->self = object;
  // Only documents get XmlDocumentData, which isDocument and every `doc` access here depend on.
  if (document) node->doc.emplace();
  object->setNative(std::move(data));
  object->setKind(kXmlNodeObject);
  return node;
}

ScriptObject* XmlNode::create(ScriptRuntime& rt, uint8_t type, std::string text) {
  ScriptObject* object = newObject(rt, xmlNodeName());
  XmlNode* node = attach(object, type, false);
  if (!node) return nullptr;
  // Elements keep the text as their name, other types as their value.
  if (type == kElement) {
    node->name = std::move(text);
  } else {
    node->value = std::move(text);
  }
  return object;
}

ScriptObject* XmlNode::sibling(int offset) const {
  XmlNode* p = parentNode();
  if (!p) return nullptr;
  // Index plus offset must fall inside the parent's children, so the first child asked for offset
  // -1 gives null.
  const ptrdiff_t at = ptrdiff_t(index) + offset;
  if (at < 0 || size_t(at) >= p->children.size()) return nullptr;
  return p->children[size_t(at)].asObject();
}

void XmlNode::markChildren(GcMarker& marker) {
  // Every value the node holds is reported to the collector, prototype defaults in `stored`
  // included.
  marker.mark(parent);
  for (const ScriptValue& child : children) marker.mark(child);
  marker.mark(attributes);
  marker.mark(childNodes);
  marker.mark(document);
  for (const auto& entry : stored) marker.mark(entry.second);
}

bool removeXmlNode(ScriptRuntime& rt, ScriptObject* object) {
  XmlNode* node = XmlNode::of(object);
  XmlNode* parent = node ? node->parentNode() : nullptr;
  if (!parent) return false;
  // `keep` holds the node until return, since erasing it from children can drop its last
  // reference.
  ScriptValue keep = ScriptValue::object(object);  // the parent's count may have been the last
  parent->children.erase(parent->children.begin() + ptrdiff_t(node->index));
  renumber(*parent, node->index);
  // Parent and index are reset, but the owner document is kept.
  node->parent = ScriptValue();
  node->index = 0;
  syncChildNodes(rt, *parent);
  return true;
}

bool insertXmlBefore(ScriptRuntime& rt, ScriptObject* parentObject, ScriptObject* object, ScriptObject* before) {
  XmlNode* parent = XmlNode::of(parentObject);
  XmlNode* node = XmlNode::of(object);
  if (!parent || !node) return false;
  // A node already a child stays; a node never goes inside itself.
  if (node->parentObject() == parentObject || isAncestorOrSelf(object, parentObject)) return false;
  XmlNode* anchor = before ? XmlNode::of(before) : nullptr;
  // A non-null anchor must be a child of this parent.
  if (before && (!anchor || anchor->parentObject() != parentObject)) return false;
  ScriptValue keep = ScriptValue::object(object);
  // Detaches the node from any former parent first; the anchor's index is unaffected because the
  // node was not among this parent's children.
  removeXmlNode(rt, object);
  const size_t at = anchor ? anchor->index : parent->children.size();
  parent->children.insert(parent->children.begin() + ptrdiff_t(at), keep);
  node->parent = ScriptValue::object(parentObject);
  node->document = owningDocumentOf(*parent);
  renumber(*parent, at);
  // Appending at the end adds one element to an existing childNodes array; any other position
  // rebuilds it.
  if (at + 1 == parent->children.size() && parent->childNodes.isObject()) {
    appendArrayElement(rt, parent->childNodes.asObject(), keep);
  } else {
    syncChildNodes(rt, *parent);
  }
  return true;
}

bool appendXmlChild(ScriptRuntime& rt, ScriptObject* parent, ScriptObject* node) {
  return insertXmlBefore(rt, parent, node, nullptr);
}

ScriptValue xmlChildNodes(ScriptRuntime& rt, XmlNode& node) {
  if (!node.childNodes.isObject()) {
    // Built once from the current children; insertion and removal keep it in step, so repeated
    // reads return the same Array.
    node.childNodes = makeArray(rt, std::span<const ScriptValue>(node.children));
  }
  return node.childNodes;
}

ScriptObject* xmlAttributes(ScriptRuntime& rt, XmlNode& node) {
  if (!node.attributes.isObject()) node.attributes = newPlainObject(rt);
  return node.attributes.asObject();
}

// Copies without recursion: a work list pairs each source with its copy.
ScriptObject* cloneXmlNode(ScriptRuntime& rt, XmlNode& source, bool deep) {
  // A copy gets type, name, value and a fresh attributes object with the same values. Parent,
  // owner, childNodes and document data are not copied, so a cloned document is a plain node.
  auto copyOne = [&rt](XmlNode& from) -> ScriptObject* {
    ScriptObject* object = XmlNode::create(rt, from.type, from.isElement() ? from.name : from.value);
    XmlNode* copy = XmlNode::of(object);
    if (!copy) return nullptr;
    copy->name = from.name;
    copy->value = from.value;
    if (ScriptObject* attrs = from.attributes.asObject()) {
      ScriptObject* into = xmlAttributes(rt, *copy);
      for (PropertyRecord* r = attrs->firstRecord(); r && into; r = r->next) {
        if (isAttributeRecord(r)) into->put(rt, r->name.get(), r->value);
      }
    }
    return object;
  };
  ScriptObject* root = copyOne(source);
  if (!root || !deep) return root;
  // Held so that allocating later copies cannot collect the root while nothing else refers to it.
  root->hold();  // given back uncounted, as made
  std::vector<std::pair<XmlNode*, ScriptObject*>> work{{&source, root}};
  while (!work.empty()) {
    // Each popped parent gets all its children appended in their original order, so sibling order
    // survives the stack.
    auto [from, into] = work.back();
    work.pop_back();
    for (const ScriptValue& child : from->children) {
      XmlNode* childNode = XmlNode::of(child);
      if (!childNode) continue;
      ScriptObject* copy = copyOne(*childNode);
      // A failed copy stops only that parent's remaining children; items already queued are still
      // copied.
      if (!copy) break;
      appendXmlChild(rt, into, copy);
      work.emplace_back(childNode, copy);
    }
  }
  root->unholdNew();
  return root;
}

// ---- parsing ----

namespace {

// Step 1: the document loses name, value, docTypeDecl, children and
// attributes; xmlDecl accumulates across parses.
void emptyDocument(ScriptRuntime& rt, XmlNode& document) {
  document.name.clear();
  document.value.clear();
  // Children are then removed from the end, so each removal renumbers nothing.
  document.doc->docTypeDecl.reset();
  while (!document.children.empty()) removeXmlNode(rt, document.children.back().asObject());
  // The next access to attributes makes a new empty object.
  document.attributes = ScriptValue();
}

// Step 6: an `id` attribute names a property of the document.
void registerId(ScriptRuntime& rt, XmlNode& document, XmlNode& node) {
  static AtomRef idName = Atom::intern("id");
  ScriptObject* attrs = node.attributes.asObject();
  if (!attrs) return;
  ScriptValue id;
  // A missing or undefined id skips the node. Any other value becomes a key, so id="7" sets
  // document["7"] to the node, and a later node with the same id overwrites it.
  if (!attrs->get(rt, idName.get(), id, false) || id.isUndefined()) return;
  AtomRef key = toKey(rt, id);
  if (!key) return;
  document.self->put(rt, key.get(), ScriptValue::object(node.self));
  node.registered = true;
}

}  // namespace

int parseXmlDocument(ScriptRuntime& rt, ScriptObject* documentObject, std::string_view text, bool ignoreWhite,
                     XmlTextRules rules, const XmlLimits& limits) {
  XmlNode* document = XmlNode::of(documentObject);
  // A non-document target is left untouched and reported as success.
  if (!document || !document->isDocument()) return kXmlOk;
  // Held for the whole parse, since making nodes allocates.
  ObjectHold holdDocument(documentObject);
  emptyDocument(rt, *document);
  XmlTokenizer tokenizer(text, ignoreWhite, rules);
  XmlToken token;
  // `current` is the innermost open element and starts at the document.
  ScriptObject* current = documentObject;
  size_t made = 0;
  int status = tokenizer.next(token);
  while (status == kXmlOk) {
    XmlNode* currentNode = XmlNode::of(current);
    ScriptObject* appended = nullptr;
    bool wantsNode = true;
    switch (token.kind) {
      case XmlTokenKind::XmlDeclaration:
      case XmlTokenKind::Doctype: {
        // 3. Declarations go to the document; version-5 code also sees
        //    them as empty nodes.
        const bool declaration = token.kind == XmlTokenKind::XmlDeclaration;
        if (declaration) {
          // Two parses of texts with declarations leave both declarations concatenated here.
          document->doc->xmlDecl = document->doc->xmlDecl.value_or("") + token.text;
        } else {
          document->doc->docTypeDecl = token.text;
        }
        wantsNode = rules.version <= 5;
        // Type 4 for an XML declaration and 5 for a doctype, both with empty text.
        if (wantsNode) appended = XmlNode::create(rt, declaration ? 4 : 5, "");
        break;
      }
      case XmlTokenKind::ElementTag:
        if (!token.text.empty() && token.text[0] == '/') {
          // 4. An end tag closes the current element or is an error.
          wantsNode = false;
          XmlNode* parentNode = currentNode->parentNode();
          const std::string_view closing = std::string_view(token.text).substr(1);
          if (current != documentObject && closing == currentNode->name) {
            current = currentNode->parentObject();
          } else {
            // For "<a><b></a>", current is b and "a" differs from it but names the parent, giving
            // kXmlUnclosedElement; "</c>" there gives kXmlUnmatchedEndTag.
            status = parentNode && closing == parentNode->name ? kXmlUnclosedElement : kXmlUnmatchedEndTag;
          }
          break;
        }
        // 5. A start tag; the last attribute of the text is stored first.
        appended = XmlNode::create(rt, XmlNode::kElement, token.text);
        if (XmlNode* element = XmlNode::of(appended); element && !token.attributes.empty()) {
          ScriptObject* attrs = xmlAttributes(rt, *element);
          for (auto& [name, value] : token.attributes) {
            if (attrs) attrs->put(rt, Atom::intern(name).get(), ScriptValue::string(ScriptString::make(value, rt.version())));
          }
        }
        break;
      case XmlTokenKind::Text:
      case XmlTokenKind::Cdata:
        appended = XmlNode::create(rt, XmlNode::kText, token.text);
        break;
    }
    if (status != kXmlOk) break;
    if (wantsNode) {
      // Every node made counts toward limits.maxNodes. The one over the limit, or a failed create,
      // ends the parse with kXmlOutOfMemory, keeping what was built.
      if (!appended || ++made > limits.maxNodes) {
        status = kXmlOutOfMemory;
        break;
      }
      appendXmlChild(rt, current, appended);
      registerId(rt, *document, *XmlNode::of(appended));
      // Only a non-empty start tag opens a level; "<br/>" stays a leaf and current is unchanged.
      if (token.kind == XmlTokenKind::ElementTag && !token.empty) current = appended;
    }
    status = tokenizer.next(token);
  }
  if (status == kXmlEnd) status = kXmlOk;
  // Reaching the end counts as success unless elements remain open: "<a><b>" ends with
  // kXmlUnclosedElement.
  if (status == kXmlOk && current != documentObject) status = kXmlUnclosedElement;
  // Nodes built before an error stay in the document alongside this status.
  document->doc->status = status;
  return status;
}

// ---- serializing ----

namespace {

void writeOpenTag(ScriptRuntime& rt, XmlNode& node, std::string& out) {
  out += '<';
  out += node.name;
  // Attributes are written newest first, with values escaped and names as stored.
  for (PropertyRecord* r : recordsNewestFirst(node.attributes.asObject(), rt.version())) {
    if (r->accessors) continue;
    out += ' ';
    out += r->name->name();
    out += "=\"";
    out += escapeXmlText(toText(rt, r->value));
    out += '"';
  }
}

}  // namespace

// Iterative, so a deeply nested document cannot exhaust the stack: each
// work item is a node to open or (when `closing`) an element to close.
std::string serializeXml(ScriptRuntime& rt, XmlNode& root) {
  std::string out;
  if (root.isDocument()) {
    // A document's declarations come first, verbatim.
    if (root.doc->xmlDecl) out += *root.doc->xmlDecl;
    if (root.doc->docTypeDecl) out += *root.doc->docTypeDecl;
  }
  struct Item {
    XmlNode* node;
    bool closing;
  };
  std::vector<Item> work{{&root, false}};
  while (!work.empty()) {
    Item item = work.back();
    work.pop_back();
    XmlNode& node = *item.node;
    // A closing item lies beneath its children on the stack, so it is popped after all their
    // output.
    if (item.closing) {
      out += "</";
      out += node.name;
      out += '>';
      continue;
    }
    // Non-elements write their escaped value; declaration nodes have an empty value and write
    // nothing.
    if (!node.isElement()) {
      out += escapeXmlText(node.value);
      continue;
    }
    // A nameless element, such as the document, writes only its children. An empty named one
    // becomes "<br />".
    const bool named = !node.name.empty();
    if (named) writeOpenTag(rt, node, out);
    if (node.children.empty()) {
      if (named) out += " />";
      continue;
    }
    if (named) {
      out += '>';
      work.push_back({&node, true});
    }
    // Children are pushed in reverse so the first pops first; <a><b/>t</a> is written as "<a><b
    // />t</a>".
    for (size_t i = node.children.size(); i-- > 0;) {
      if (XmlNode* child = XmlNode::of(node.children[i])) work.push_back({child, false});
    }
  }
  return out;
}

// ---- namespaces ----

std::string_view xmlPrefixOf(std::string_view name) {
  // "svg:rect" gives "svg", and a name without a colon gives an empty prefix.
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view xmlLocalNameOf(std::string_view name) {
  const size_t colon = name.find(':');
  // "svg:rect" gives "rect", and a name without a colon is returned whole.
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {

// Walks from the node to the root, attributes newest first, until `match`
// accepts a namespace attribute.
template <typename Match>
bool findNamespaceAttribute(ScriptRuntime& rt, XmlNode& start, Match match) {
  for (XmlNode* at = &start; at; at = at->parentNode()) {
    for (PropertyRecord* r : recordsNewestFirst(at->attributes.asObject(), rt.version())) {
      const std::string_view name = r->name->name();
      // Every name starting with "xmlns" is offered to `match`, nearest node first, so inner
      // declarations win over outer ones.
      if (name.substr(0, 5) != "xmlns" || r->accessors) continue;
      if (match(name, r->value)) return true;
    }
  }
  return false;
}

}  // namespace

bool xmlNamespaceForPrefix(ScriptRuntime& rt, XmlNode& node, std::string_view prefix, std::string& uri) {
  return findNamespaceAttribute(rt, node, [&](std::string_view name, const ScriptValue& value) {
    const std::string_view rest = name.substr(5);
    // "xmlns" binds the empty prefix and "xmlns:p" binds "p"; a name such as "xmlnsx" never
    // matches.
    const bool matches = rest.empty() ? prefix.empty() : (rest[0] == ':' && rest.substr(1) == prefix);
    if (matches) uri = toText(rt, value);
    return matches;
  });
}

bool xmlPrefixForNamespace(ScriptRuntime& rt, XmlNode& node, std::string_view uri, std::string& prefix) {
  return findNamespaceAttribute(rt, node, [&](std::string_view name, const ScriptValue& value) {
    if (toText(rt, value) != uri) return false;
    // The prefix is the text after "xmlns:", so "xmlns:svg" gives "svg", while "xmlns" or "xmlns:"
    // give an empty prefix.
    prefix = name.size() >= 7 && name[5] == ':' ? std::string(name.substr(6)) : std::string();
    return true;
  });
}

}  // namespace lumora
