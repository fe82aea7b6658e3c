// XML and LoadVars as scripts see them through the bootstrap's classes:
// node objects that read back as the same object, ids as document
// properties, the accessors, defaults set on the prototype, and the
// URL-encoded pairs of LoadVars both ways.
#include <gtest/gtest.h>

#include <string>

#include "resources/bootstrap_movie.h"
#include "script/vm/action_interpreter.h"
#include "script/lib/bootstrap.h"
#include "tests/script/fake_clip.h"
#include "tests/script/interpreter_harness.h"

namespace lumora {
namespace {

// Builds a runtime with the native classes registered and its environment set up from the
// bootstrap movie stream. It then makes a FakeClip _level0 the host's root; trace output collects
// in host.lines.
struct Environment {
  ScriptEmbedder embedder;
  ScriptRuntime rt;
  test::TraceHost host;
  // Declared after rt and host, so both exist before the interpreter is built from them.
  ActionInterpreter interp{rt, &host};
  std::unique_ptr<test::FakeClip> root;
  Environment() {
    test::registerNativeClasses(rt, embedder);
    buildEnvironment(rt, interp, bootstrapMovieStream());
    root = std::make_unique<test::FakeClip>(rt, "_level0");
    host.root = root.get();
  }
  // Assembles the text at the given version and runs it, then joins the trace lines with '|'. An
  // empty result therefore means nothing was traced.
  std::string run(std::string_view text, int version = 7) {
    std::vector<uint8_t> code = test::assemble(text, version);
    host.lines.clear();
    interp.runList(code, nullptr, version);
    std::string out;
    for (const std::string& line : host.lines) out += (out.empty() ? "" : "|") + line;
    return out;
  }
};

TEST(XmlScriptTest, DocumentsReadBackThroughTheAccessors) {
  Environment env;
  const char* code = R"(
    push "x", "<r><a id='k' v='1'>t&amp;</a><b/></r>", int 1, "XML"
    new_object
    set_variable
    push "x"
    get_variable
    push "firstChild"
    get_member
    push "firstChild"
    get_member
    store_register r1
    push "nodeName"
    get_member
    trace
    push r1
    push "x"
    get_variable
    push "k"
    get_member
    strict_equals
    trace
    push r1
    push "nextSibling"
    get_member
    push "nodeName"
    get_member
    trace
    push r1
    push "attributes"
    get_member
    push "v"
    get_member
    trace
    push r1
    push "firstChild"
    get_member
    push "nodeValue"
    get_member
    trace
    push r1
    push "parentNode"
    get_member
    push "childNodes"
    get_member
    push "length"
    get_member
    trace
    push "x"
    get_variable
    push "status"
    get_member
    trace
    push int 0
    push "x"
    get_variable
    push "toString"
    call_method
    trace
    push "y", "<a><b></a>", int 1, "XML"
    new_object
    set_variable
    push "y"
    get_variable
    push "status"
    get_member
    trace
  )";
  // In order: the first element's nodeName, the id k naming that same node, the next sibling's
  // name, attribute v, the decoded text, r's child count, status 0, the written document, and -9
  // for the unclosed b of y.
  EXPECT_EQ(env.run(code), "a|true|b|1|t&|2|0|<r><a id=\"k\" v=\"1\">t&amp;</a><b /></r>|-9");
}

TEST(XmlScriptTest, IgnoreWhiteSetOnThePrototypeIsInherited) {
  Environment env;
  const char* code = R"(
    push "XML"
    get_variable
    push "prototype"
    get_member
    push "ignoreWhite", true
    set_member
    push "x", "<a> <b/> </a>", int 1, "XML"
    new_object
    set_variable
    push int 0
    push "x"
    get_variable
    push "toString"
    call_method
    trace
    push "x"
    get_variable
    push "ignoreWhite", false
    set_member
    push "<a> <b/> </a>", int 1
    push "x"
    get_variable
    push "parseXML"
    call_method
    pop
    push int 0
    push "x"
    get_variable
    push "toString"
    call_method
    trace
    push "x"
    get_variable
    push "contentType"
    get_member
    trace
  )";
  // ignoreWhite set on XML.prototype applies to the new document. Setting it false on the instance
  // hides the prototype's value for the next parseXML, and contentType reads its default.
  EXPECT_EQ(env.run(code), "<a><b /></a>|<a> <b /> </a>|application/x-www-form-urlencoded");
}

TEST(XmlScriptTest, NodesAreBuiltAndMovedByScript) {
  Environment env;
  const char* code = R"(
    push "x", int 0, "XML"
    new_object
    set_variable
    push "e", "item", int 1
    push "x"
    get_variable
    push "createElement"
    call_method
    set_variable
    push "a b<", int 1
    push "x"
    get_variable
    push "createTextNode"
    call_method
    push int 1
    push "e"
    get_variable
    push "appendChild"
    call_method
    pop
    push "e"
    get_variable
    push int 1
    push "x"
    get_variable
    push "appendChild"
    call_method
    pop
    push "n", "7", int 2, int 2, "XMLNode"
    new_object
    set_variable
    push "n"
    get_variable
    push "nodeName"
    get_member
    trace
    push int 0
    push "x"
    get_variable
    push "toString"
    call_method
    trace
    push "p:q", int 1
    push "e"
    get_variable
    push "getNamespaceForPrefix"
    call_method
    trace
  )";
  // The node built by the XMLNode constructor reports a null nodeName, and the text node's '<' is
  // escaped when written. Asking e for the namespace of "p:q", which nothing declares, gives null.
  EXPECT_EQ(env.run(code), "null|<item>a b&lt;</item>|null");
}

TEST(XmlScriptTest, LoadVarsDecodesAndEncodesPairs) {
  Environment env;
  const char* code = R"(
    push "v", int 0, "LoadVars"
    new_object
    set_variable
    push "a=1&b=x+y%21&c&=skipped", int 1
    push "v"
    get_variable
    push "decode"
    call_method
    pop
    push "v"
    get_variable
    push "b"
    get_member
    trace
    push "v"
    get_variable
    push "c"
    get_member
    type_of
    trace
    push "w", int 0, "LoadVars"
    new_object
    set_variable
    push "w"
    get_variable
    push "k", "a b"
    set_member
    push int 0
    push "w"
    get_variable
    push "toString"
    call_method
    trace
    push int 0
    push "w"
    get_variable
    push "load"
    call_method
    trace
  )";
  // decode turns '+' into a space and %21 into '!', and a name without '=' still gets a string
  // value. toString encodes the space as %20, and load with no arguments returns false.
  EXPECT_EQ(env.run(code), "x y!|string|k=a%20b|false");
}

}  // namespace
}  // namespace lumora
