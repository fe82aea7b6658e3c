/*
 * Implements the script-visible XMLNode, XML and LoadVars natives and a raw token dump on top of
 * the node tree from xml_node. xmlNatives is the single entry point. It runs the three
 * constructors first, then requires `this` to carry an XmlNode. It routes every other method
 * number either to a property accessor (even numbers get, odd numbers set, past the two bases) or
 * to a node or document method. The first construction made with a prototype installs native
 * getter/setter pairs on it, so later reads and writes of those names come back through the same
 * entry. A prototype that is an XmlNode but not a document keeps script-written document defaults
 * in its `stored` list, and documents read them through `inherited`.
 */
#include "script/lib/xml/xml_natives.h"

#include <array>
#include <cmath>
#include <string>

#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/lib/external_text.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/property_record.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"
#include "script/lib/xml/xml_node.h"

namespace lumora {

// Code-page decoding can only be switched on from version 6; for earlier versions useCodepage
// stays false whatever the system setting is.
XmlTextRules xmlTextRules(ScriptRuntime& rt) {
  XmlTextRules rules;
  rules.version = rt.version();
  rules.useCodepage = rt.version() >= 6 && systemUsesCodepage(rt);
  return rules;
}

namespace {

// The contentType a document reports when neither the document itself nor, from version 6, its
// prototype supplies one.
constexpr const char* kFormEncoding = "application/x-www-form-urlencoded";

// Accessor lists, in method-number order.
constexpr std::array<const char*, 13> kNodeProperties{
    "attributes", "childNodes",   "firstChild", "lastChild", "nextSibling", "previousSibling", "parentNode",
    "nodeName",   "nodeType",     "nodeValue",  "prefix",    "localName",   "namespaceURI"};
constexpr std::array<const char*, 6> kDocumentProperties{"contentType", "docTypeDecl", "ignoreWhite",
                                                         "loaded",      "status",      "xmlDecl"};
// The getter of entry i gets number base + 2*i and its setter base + 2*i + 1. Node accessors
// therefore use 100..125 and document accessors 200..211, and xmlNatives decodes these ranges back
// to an index.
constexpr int kNodeAccessorBase = 100;
constexpr int kDocumentAccessorBase = 200;

ScriptValue textValue(ScriptRuntime& rt, std::string_view bytes) {
  return ScriptValue::string(ScriptString::make(bytes, rt.version()));
}

ScriptValue objectOrNull(ScriptObject* o) { return o ? ScriptValue::object(o) : ScriptValue::null(); }

// Once per prototype: the first object made with it installs the list.
template <size_t N>
void installAccessors(ScriptRuntime& rt, ScriptObject* self, const std::array<const char*, N>& names, int base) {
  ScriptObject* proto = self ? self->prototype(rt) : nullptr;
  if (!proto) return;
  // The last name is the marker: once the prototype owns it, the whole list is taken as installed
  // and nothing is added again.
  AtomRef marker = Atom::intern(names[N - 1]);
  if (proto->findOwn(marker.get(), rt.version())) return;
  XmlNode* protoNode = XmlNode::of(proto);
  for (size_t i = 0; i < N; ++i) {
    // A default a script set before the first construction stays the default.
    AtomRef name = Atom::intern(names[i]);
    PropertyRecord* earlier = proto->findOwn(name.get(), rt.version());
    // This applies only to the document list and only when the prototype is itself an XmlNode. A
    // plain value written earlier is copied into `stored`, where the prototype's own getter
    // (getDocumentProperty on a non-document) finds it.
    if (earlier && !earlier->accessors && protoNode && base == kDocumentAccessorBase)
      protoNode->stored.emplace_back(name, earlier->value);
    ScriptObject* getter = makeNativeFunction(rt, xmlNatives, kXmlNativeClass, base + int(2 * i));
    ScriptObject* setter = makeNativeFunction(rt, xmlNatives, kXmlNativeClass, base + int(2 * i) + 1);
    // If either native function cannot be made, that name is left without accessors.
    if (getter && setter)
      proto->addProperty(rt, Atom::intern(names[i]).get(), ScriptValue::object(getter), ScriptValue::object(setter));
  }
}

// ---- constructors ----

void constructNode(NativeCallRecord& call, ScriptObject* self) {
  // Without a construction call or without both arguments, `this` stays an ordinary object with no
  // XmlNode. The type is cut to uint8_t, so 257 becomes 1.
  if (!call.construct || !self || !givenArgument(call, 0) || !givenArgument(call, 1)) return;
  const int type = toInteger(call.rt, argumentAt(call, 0));
  XmlNode* node = XmlNode::attach(self, uint8_t(type), false);
  node->type = uint8_t(type);
  const std::string text = toText(call.rt, argumentAt(call, 1));
  // isElement on the stored type decides whether the text becomes the name or the value.
  if (node->isElement()) {
    node->name = text;
  } else {
    node->value = text;
  }
  installAccessors(call.rt, self, kNodeProperties, kNodeAccessorBase);
}

bool ignoresWhite(ScriptRuntime& rt, XmlNode& document);

void constructDocument(NativeCallRecord& call, ScriptObject* self) {
  if (!call.construct || !self) return;
  // The document is an element-typed node that also carries document data.
  XmlNode* document = XmlNode::attach(self, XmlNode::kElement, true);
  installAccessors(call.rt, self, kDocumentProperties, kDocumentAccessorBase);
  // A text argument is parsed at once, with the whitespace setting resolved through ignoresWhite.
  if (givenArgument(call, 0)) {
    parseXmlDocument(call.rt, self, toText(call.rt, argumentAt(call, 0)), ignoresWhite(call.rt, *document),
                     xmlTextRules(call.rt));
  }
}

// ---- node methods ----

void nodeMethod(NativeCallRecord& call, ScriptObject* self, XmlNode& node) {
  ScriptRuntime& rt = call.rt;
  switch (call.method) {
    case 1:
      // cloneNode: the first argument, converted to boolean, selects a deep copy; a copy that
      // cannot be made gives null.
      call.result = objectOrNull(cloneXmlNode(rt, node, toBoolean(rt, argumentAt(call, 0))));
      return;
    case 2:
      // removeNode does nothing when the node has no parent.
      removeXmlNode(rt, self);
      return;
    case 3: {
      // insertBefore: a null anchor does nothing; an anchor that is not a
      // node appends.
      ScriptObject* child = objectArgument(call, 0);
      if (!XmlNode::of(child) || !hasArgument(call, 1) || argumentAt(call, 1).isNull()) return;
      ScriptObject* before = objectArgument(call, 1);
      // insertXmlBefore further refuses an anchor that is not a child of this node, a node already
      // under this node, and any move that would put a node inside itself.
      insertXmlBefore(rt, self, child, XmlNode::of(before) ? before : nullptr);
      return;
    }
    case 4: {
      ScriptObject* child = objectArgument(call, 0);
      // appendChild silently ignores arguments that are not nodes, leaving the result as
      // xmlNatives cleared it.
      if (XmlNode::of(child)) appendXmlChild(rt, self, child);
      return;
    }
    case 5:
      call.result = ScriptValue::boolean(!node.children.empty());
      return;
    case 6:
      // toString writes the node and its whole subtree; a document also gets its declarations
      // first.
      call.result = textValue(rt, serializeXml(rt, node));
      return;
    // getNamespaceForPrefix gives null unless an xmlns attribute on the node or an ancestor binds
    // the prefix.
    case 7: {
      std::string uri;
      call.result = ScriptValue::null();
      if (hasArgument(call, 0) && xmlNamespaceForPrefix(rt, node, toText(rt, argumentAt(call, 0)), uri))
        call.result = textValue(rt, uri);
      return;
    }
    // getPrefixForNamespace is the reverse lookup and gives null when no xmlns attribute up to the
    // root has the URI as its value.
    case 8: {
      std::string prefix;
      call.result = ScriptValue::null();
      if (hasArgument(call, 0) && xmlPrefixForNamespace(rt, node, toText(rt, argumentAt(call, 0)), prefix))
        call.result = textValue(rt, prefix);
      return;
    }
    default:
      return;
  }
}

// ---- document methods ----

void documentMethod(NativeCallRecord& call, ScriptObject* self, XmlNode& document) {
  ScriptRuntime& rt = call.rt;
  switch (call.method) {
    case 10:
    case 11: {
      // createElement needs an argument, while createTextNode converts whatever argumentAt returns
      // when none is given.
      if (call.method == 10 && !hasArgument(call, 0)) return;
      const uint8_t type = call.method == 10 ? XmlNode::kElement : XmlNode::kText;
      ScriptObject* made = XmlNode::create(rt, type, toText(rt, argumentAt(call, 0)));
      // The new node knows its owner document but has no parent until it is inserted.
      if (XmlNode* node = XmlNode::of(made)) node->document = ScriptValue::object(self);
      call.result = objectOrNull(made);
      return;
    }
    case 12:
      // parseXML replaces the content; the parse status goes to the document's status field, not
      // to the result.
      parseXmlDocument(rt, self, toText(rt, argumentAt(call, 0)), ignoresWhite(rt, document), xmlTextRules(rt));
      return;
    default:
      return;
  }
}

// ---- node properties ----

void getNodeProperty(NativeCallRecord& call, XmlNode& node, size_t which) {
  ScriptRuntime& rt = call.rt;
  ScriptValue& out = call.result;
  // Every node property starts as null, so a text node's nodeName, an element's nodeValue and a
  // missing child or sibling all read as null.
  out = ScriptValue::null();
  switch (which) {
    case 0: out = objectOrNull(xmlAttributes(rt, node)); return;
    case 1: out = xmlChildNodes(rt, node); return;
    case 2: if (!node.children.empty()) out = node.children.front(); return;
    case 3: if (!node.children.empty()) out = node.children.back(); return;
    // Siblings come from the node's index in its parent's children.
    case 4: out = objectOrNull(node.sibling(1)); return;
    case 5: out = objectOrNull(node.sibling(-1)); return;
    case 6: out = objectOrNull(node.parentObject()); return;
    case 7: if (node.isElement()) out = textValue(rt, node.name); return;
    case 8: out = ScriptValue::number(node.type); return;
    case 9: if (!node.isElement()) out = textValue(rt, node.value); return;
    // prefix and localName split the name at its first colon: "a:b:c" gives "a" and "b:c". A text
    // node's empty name gives two empty strings.
    case 10: out = textValue(rt, xmlPrefixOf(node.name)); return;
    case 11: out = textValue(rt, xmlLocalNameOf(node.name)); return;
    case 12: {
      std::string uri;
      // namespaceURI resolves the name's prefix; an unprefixed name looks for a bare xmlns
      // attribute.
      if (xmlNamespaceForPrefix(rt, node, xmlPrefixOf(node.name), uri)) out = textValue(rt, uri);
      return;
    }
    default: return;
  }
}

void setNodeProperty(NativeCallRecord& call, XmlNode& node, size_t which) {
  ScriptRuntime& rt = call.rt;
  // An assignment without an argument is ignored. Properties other than attributes, nodeName and
  // nodeValue ignore writes.
  if (!givenArgument(call, 0)) return;
  const ScriptValue& value = argumentAt(call, 0);
  switch (which) {
    case 0: {
      // A fresh object with copies of the given object's own properties.
      ScriptObject* from = value.objectOrClipObject();
      if (!from) return;
      // Dropping the old value makes xmlAttributes create a new object, so the script's object is
      // never shared with the node and later changes to it do not show.
      node.attributes = ScriptValue();
      ScriptObject* into = xmlAttributes(rt, node);
      for (PropertyRecord* r = from->firstRecord(); r && into; r = r->next) {
        if (isAttributeRecord(r)) into->put(rt, r->name.get(), r->value);
      }
      return;
    }
    // nodeName can be set only on elements. nodeValue is written for any node, though an element's
    // nodeValue still reads as null.
    case 7: if (node.isElement()) node.name = toText(rt, value); return;
    case 9: node.value = toText(rt, value); return;
    default: return;
  }
}

// ---- document properties ----

ScriptValue* storedValue(XmlNode& node, Atom* name) {
  // Linear search by interned atom identity.
  for (auto& entry : node.stored) {
    if (entry.first.get() == name) return &entry.second;
  }
  return nullptr;
}

// What the prototype says, for a document that inherits a setting.
ScriptValue inherited(ScriptRuntime& rt, XmlNode& document, const char* name) {
  ScriptObject* proto = document.self->prototype(rt);
  // A document whose object has no prototype inherits undefined.
  return proto ? proto->get(rt, Atom::intern(name).get()) : ScriptValue();
}

bool ignoresWhite(ScriptRuntime& rt, XmlNode& document) {
  // ignoreWhite is tri-state: 1 or 0 once written on the document, negative while unset. While
  // unset, the prototype decides, and undefined there means false.
  if (document.doc->ignoreWhite >= 0) return document.doc->ignoreWhite == 1;
  ScriptValue v = inherited(rt, document, "ignoreWhite");
  return !v.isUndefined() && toBoolean(rt, v);
}

void getDocumentProperty(NativeCallRecord& call, XmlNode& node, size_t which) {
  ScriptRuntime& rt = call.rt;
  ScriptValue& out = call.result;
  // A non-document (a prototype carrying the accessors) answers from `stored`; without an entry
  // the result stays cleared.
  if (!node.isDocument()) {
    // A prototype keeps what scripts wrote to it as defaults.
    if (ScriptValue* v = storedValue(node, Atom::intern(kDocumentProperties[which]).get())) out = *v;
    return;
  }
  XmlDocumentData& doc = *node.doc;
  switch (which) {
    case 0:
      // The order is the document's own value, then from version 6 a defined prototype value
      // converted to a string, then the form encoding. Version-5 code never sees a prototype
      // value.
      if (doc.contentType) {
        out = textValue(rt, *doc.contentType);
      } else if (ScriptValue v; rt.version() >= 6 && !(v = inherited(rt, node, "contentType")).isUndefined()) {
        out = ScriptValue::string(toScriptString(rt, v));
      } else {
        out = textValue(rt, kFormEncoding);
      }
      return;
    case 1: if (doc.docTypeDecl) out = textValue(rt, *doc.docTypeDecl); return;
    case 2: out = ScriptValue::boolean(ignoresWhite(rt, node)); return;
    // loaded, like docTypeDecl and xmlDecl, stays as cleared until a value has been set.
    case 3: if (doc.loaded >= 0) out = ScriptValue::boolean(doc.loaded == 1); return;
    case 4: out = ScriptValue::number(doc.status); return;
    case 5: if (doc.xmlDecl) out = textValue(rt, *doc.xmlDecl); return;
    default: return;
  }
}

void setDocumentProperty(NativeCallRecord& call, XmlNode& node, size_t which) {
  ScriptRuntime& rt = call.rt;
  if (!givenArgument(call, 0)) return;
  const ScriptValue& value = argumentAt(call, 0);
  // On a prototype, any of the six names is kept unconverted in `stored`, replacing an earlier
  // entry of that name.
  if (!node.isDocument()) {
    Atom* name = Atom::intern(kDocumentProperties[which]).get();
    if (ScriptValue* v = storedValue(node, name)) {
      *v = value;
    } else {
      node.stored.emplace_back(AtomRef(name), value);
    }
    return;
  }
  XmlDocumentData& doc = *node.doc;
  switch (which) {
    case 0: doc.contentType = toText(rt, value); return;
    case 1: doc.docTypeDecl = toText(rt, value); return;
    // Stored as 1 or 0, so from then on the prototype default no longer applies.
    case 2: doc.ignoreWhite = toBoolean(rt, value) ? 1 : 0; return;
    case 3: doc.loaded = toBoolean(rt, value) ? 1 : 0; return;
    case 4: {
      const double n = toNumber(rt, value);
      // The number is truncated toward zero, so 3.9 gives 3 and -2.5 gives -2, while NaN and the
      // infinities give 0.
      doc.status = std::isfinite(n) ? int32_t(std::trunc(n)) : 0;
      return;
    }
    case 5: doc.xmlDecl = toText(rt, value); return;
    default: return;
  }
}

}  // namespace

void xmlNatives(NativeCallRecord& call) {
  // Cleared first so every early return leaves the same empty result.
  call.result.clear();
  ScriptObject* self = call.thisValue.objectOrClipObject();
  switch (call.method) {
    case 0: constructNode(call, self); return;
    case 9: constructDocument(call, self); return;
    case 13:
      // LoadVars construction only marks the object kind; it gets no XmlNode.
      if (call.construct && self) self->setKind(kLoadVarsObject);
      return;
    default: break;
  }
  XmlNode* node = XmlNode::of(self);
  // All other method numbers need an XmlNode on `this`; on any other object they do nothing.
  if (!node) return;
  const int m = call.method;
  if (m >= kDocumentAccessorBase && m < kDocumentAccessorBase + int(2 * kDocumentProperties.size())) {
    // For example, 207 gives (207 - 200) / 2 = 3, "loaded", and being odd it runs the setter.
    const size_t which = size_t(m - kDocumentAccessorBase) / 2;
    if (m % 2 == 0) getDocumentProperty(call, *node, which);
    else setDocumentProperty(call, *node, which);
    return;
  }
  if (m >= kNodeAccessorBase && m < kNodeAccessorBase + int(2 * kNodeProperties.size())) {
    const size_t which = size_t(m - kNodeAccessorBase) / 2;
    if (m % 2 == 0) getNodeProperty(call, *node, which);
    else setNodeProperty(call, *node, which);
    return;
  }
  // Node methods also work on documents, but 10 to 12 run only when the node is a document.
  if (m >= 1 && m <= 8) {
    nodeMethod(call, self, *node);
  } else if (m >= 10 && m <= 12 && node->isDocument()) {
    documentMethod(call, self, *node);
  }
}

// 300/0: every token becomes {type, value, empty, attrs} under "0", "1", ...
void xmlTokensNative(NativeCallRecord& call) {
  call.result.clear();
  ScriptRuntime& rt = call.rt;
  // Needs exactly three arguments, with an object second, and method 0.
  ScriptObject* into = call.args.size() == 3 ? objectArgument(call, 1) : nullptr;
  if (call.method != 0 || !into) return;
  XmlTokenizer tokenizer(toText(rt, argumentAt(call, 0)), toBoolean(rt, argumentAt(call, 2)), xmlTextRules(rt));
  XmlToken token;
  int status;
  // Interned once and shared by all calls.
  static AtomRef typeName = Atom::intern("type"), valueName = Atom::intern("value"),
                 emptyName = Atom::intern("empty"), attrsName = Atom::intern("attrs");
  // Entries are keyed "0", "1", ... in token order, and the loop stops at the first status other
  // than kXmlOk.
  for (int n = 0; (status = tokenizer.next(token)) == kXmlOk; ++n) {
    ScriptValue entry = ScriptValue::object(newObject(rt, names::object()));
    ScriptValue attrs = ScriptValue::object(newObject(rt, names::object()));
    ScriptObject* e = entry.asObject();
    // If an object cannot be made the loop stops, and the status reported is the one returned for
    // the last token read.
    if (!e || !attrs.asObject()) break;
    for (auto& [name, value] : token.attributes) attrs.asObject()->put(rt, Atom::intern(name).get(), textValue(rt, value));
    e->put(rt, typeName.get(), ScriptValue::number(int(token.kind)));
    e->put(rt, valueName.get(), textValue(rt, token.text));
    e->put(rt, emptyName.get(), ScriptValue::boolean(token.empty));
    e->put(rt, attrsName.get(), attrs);
    into->put(rt, Atom::intern(std::to_string(n)).get(), entry);
  }
  // 0 means the text was tokenized to its end; any other value is the tokenizer's error status.
  call.result = ScriptValue::number(status == kXmlEnd ? 0 : status);
}

}  // namespace lumora
