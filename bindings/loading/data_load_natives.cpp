/*
 * Carries out the network natives shared by LoadVars, XML and style-sheet objects. decode parses
 * text into the object's variables. load, send and sendAndLoad turn their arguments into a
 * DataRequest and hand it to the embedder's data-load service. The object's text comes from its
 * string conversion and becomes GET query text or post data, and any _customHeaders pairs are
 * folded into the content type. A request that has a target first resets that target's loaded flag
 * and byte counts.
 */
#include "bindings/loading/data_load_natives.h"

#include "base/ascii_text.h"
#include "script/vm/array_object.h"
#include "base/code_page.h"
#include "script/vm/conversions.h"
#include "script/lib/external_text.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/property_record.h"
#include "bindings/loading/request_headers.h"
#include "bindings/script_embedder.h"
#include "script/vm/script_runtime.h"
#include "script/lib/url_variables.h"
#include "script/lib/xml/xml_natives.h"
#include "script/lib/xml/xml_node.h"

namespace lumora {
namespace {

// Style sheets qualify by their kind alone, while XML objects qualify when XmlNode::of finds a
// node for the object; a null object never qualifies.
bool isDataObject(ScriptObject* o) {
  return o && (o->kind() == kLoadVarsObject || o->kind() == kStyleSheetObject || XmlNode::of(o));
}

// The pairs of _customHeaders (name, value, name, value ...); pairs whose
// name or value is not a string are dropped.
std::vector<std::pair<std::string, std::string>> customHeaders(ScriptRuntime& rt, ScriptObject* self) {
  static AtomRef name = Atom::intern("_customHeaders");
  std::vector<std::pair<std::string, std::string>> pairs;
  ScriptObject* list = self->get(rt, name.get()).asObject();
  if (!list) return pairs;
  const int32_t n = arrayLength(rt, list);
  // Stepping by two while i + 1 < n drops an unpaired last element: with five elements, pairs come
  // from elements 0-1 and 2-3, and element 4 is ignored.
  for (int32_t i = 0; i + 1 < n; i += 2) {
    ScriptValue key = arrayElement(rt, list, i), value = arrayElement(rt, list, i + 1);
    if (key.isString() && value.isString()) pairs.emplace_back(toText(rt, key), toText(rt, value));
  }
  return pairs;
}

// 4. The target starts a fresh load.
void resetTarget(ScriptRuntime& rt, ScriptObject* target) {
  static AtomRef loaded = Atom::intern("loaded"), bytesLoaded = Atom::intern("_bytesLoaded"),
                 bytesTotal = Atom::intern("_bytesTotal");
  target->put(rt, loaded.get(), ScriptValue::boolean(false));
  target->define(rt, bytesLoaded.get(), ScriptValue::number(0), kDontEnum | kDontDelete);
  target->define(rt, bytesTotal.get(), ScriptValue(), kDontEnum | kDontDelete);
}

void request(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  // 1. A URL is required.
  if (call.args.empty()) {
    call.result = ScriptValue::boolean(false);
    return;
  }
  DataRequest r;
  r.url = toText(rt, argumentAt(call, 0));
  // Only sendAndLoad takes its target from the second argument, and it fails unless that argument
  // is an object. load sends the answer to the object itself, and send leaves the target null.
  if (call.method == 2) {
    r.target = objectArgument(call, 1);
    if (!argumentAt(call, 1).isObject() || !r.target) {
      call.result = ScriptValue::boolean(false);
      return;
    }
  } else if (call.method == 0) {
    r.target = self;
  }
  // 2. send and sendAndLoad carry the object's text.
  if (call.method != 0) {
    const ScriptValue& method = argumentAt(call, 2);
    // The method counts as GET only when it is a string of exactly three characters that matches
    // GET in any case. Anything else, including a missing argument, posts the data.
    const bool get = method.isString() && toText(rt, method).size() == 3 && startsWithIgnoringCase(toText(rt, method), "GET");
    std::string data = toText(rt, ScriptValue::object(self));
    // For version 6 and later, on a system that uses a code page, the text is sent in that code
    // page instead of UTF-8.
    if (rt.version() >= 6 && systemUsesCodepage(rt)) data = utf8ToCodePage(data);
    if (get) {
      r.url += '?';
      r.url += data;
    } else {
      static AtomRef contentType = Atom::intern("contentType");
      r.post = true;
      r.postData = std::move(data);
      ScriptValue type = self->get(rt, contentType.get());
      // An undefined contentType becomes empty text, which requestContentType replaces with the
      // form-urlencoded default.
      r.contentType = requestContentType(type.isUndefined() ? std::string() : toText(rt, type), customHeaders(rt, self));
    }
  }
  // 3. send with a window shows the answer there.
  if (call.method == 1 && hasArgument(call, 1) && !argumentAt(call, 1).isNull() && !argumentAt(call, 1).isUndefined())
    r.window = toText(rt, argumentAt(call, 1));
  if (r.target) resetTarget(rt, r.target);
  call.result = ScriptValue::boolean(embedderOf(rt).dataLoads().requestData(rt, call.target, r));
}

}  // namespace

// The result is cleared first, so a call on anything that is not a data object, or one with an
// unknown method number, answers undefined.
void dataLoadNatives(NativeCallRecord& call) {
  call.result.clear();
  ScriptObject* self = call.thisValue.objectOrClipObject();
  if (!isDataObject(self)) return;
  if (call.method == 3) {
    VariableDecodeRules rules;
    rules.version = call.rt.version();
    rules.useCodepage = rules.version >= 6 && systemUsesCodepage(call.rt);
    if (!call.args.empty()) decodeVariablesInto(call.rt, self, toText(call.rt, argumentAt(call, 0)), rules);
    return;
  }
  if (call.method >= 0 && call.method <= 2) request(call, self);
}

}  // namespace lumora
