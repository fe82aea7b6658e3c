#pragma once
// The natives of XMLNode, XML and LoadVars (native class 253) and the raw
// tokenizer routine (class 300), by number:
//   253/0 XMLNode(type, value)   253/9 XML([text])   253/13 LoadVars()
//   253/1-8 cloneNode, removeNode, insertBefore, appendChild, hasChildNodes,
//           toString, getNamespaceForPrefix, getPrefixForNamespace
//   253/10-12 createElement, createTextNode, parseXML
//   253/100.. getter and setter of each node property (even: get, odd: set)
//   253/200.. the same for the document properties
//   300/0(text, object, ignoreWhite) tokens as plain objects on `object`
#include <cstdint>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;
class ScriptRuntime;

constexpr int kXmlNativeClass = 253;
constexpr int kXmlTokensNativeClass = 300;
// The object kind of LoadVars objects.
constexpr uint16_t kLoadVarsObject = 0x0FD0;

void xmlNatives(NativeCallRecord& call);
inline constexpr NativeClass kXmlNatives{kXmlNativeClass, "XMLNode, XML, LoadVars", xmlNatives};
void xmlTokensNative(NativeCallRecord& call);
inline constexpr NativeClass kXmlTokenNatives{kXmlTokensNativeClass, "XML tokens to objects",
                                              xmlTokensNative};

// The tokenizer's text rules for the running code.
struct XmlTextRules;
XmlTextRules xmlTextRules(ScriptRuntime& rt);

}  // namespace lumora
