// The environment the bootstrap movie builds, seen from scripts of each
// version: what is visible, what for-in sees, the byte-code classes, the
// registration primitives, the fallback when the stream does not inflate,
// and the local text channel's refusal outside local files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/bootstrap_movie.h"
#include "script/vm/action_interpreter.h"
#include "script/lib/bootstrap.h"
#include "net/local_text_channel.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "tests/script/fake_clip.h"
#include "tests/script/interpreter_harness.h"

namespace lumora {
namespace {

// Accepts every call, records each port passed to open, and answers an exchange with echo and the
// text. Any refusal seen in the channel tests therefore comes from the native, not from this
// channel.
class FakeChannel final : public LocalTextChannel {
 public:
  bool open(int port) override {
    opened.push_back(port);
    return true;
  }
  bool exchange(int port, std::string_view text, std::string& reply) override {
    reply = "echo " + std::string(text);
    return true;
  }
  bool close(int) override { return true; }
  std::vector<int> opened;
};

class BootstrapHost final : public test::TraceHost {
 public:
  // Reports the same local flag for every clip; the channel tests turn it off.
  bool localFileContext(MovieClip*) override { return local; }
  bool local = true;
};

// Holds one bootstrapped runtime with its interpreter, host, fake channel and root clip for a
// single test.
struct Environment {
  FakeChannel channel;
  ScriptEmbedder embedder;
  // rt is declared before interp, which takes it by reference, so the runtime exists when the
  // interpreter is built.
  ScriptRuntime rt;
  BootstrapHost host;
  ActionInterpreter interp{rt, &host};
  std::unique_ptr<test::FakeClip> root;
  explicit Environment(std::span<const uint8_t> stream = bootstrapMovieStream()) {
    // Native classes and the text channel are in place before buildEnvironment runs the stream;
    // the root clip is made afterwards and handed to the host.
    test::registerNativeClasses(rt, embedder);
    embedder.setTextChannel(&channel);
    buildEnvironment(rt, interp, stream);
    root = std::make_unique<test::FakeClip>(rt, "_level0");
    host.root = root.get();
  }
  // Assembles the text for the given version, runs it once and joins the trace lines with commas;
  // a traced empty string shows as an empty field, as in b,1,,undefined.
  std::string run(std::string_view text, int version) {
    std::vector<uint8_t> code = test::assemble(text, version);
    host.lines.clear();
    interp.runList(code, nullptr, version);
    std::string out;
    for (const std::string& line : host.lines) out += (out.empty() ? "" : ",") + line;
    return out;
  }
};

// r2 = _global, through a function that has it preloaded.
constexpr const char* kGlobalToR2 = R"(
  define_function2 "", registers 2, flags global {
    push r1
    return
  }
  push int 0
  swap
  push undefined
  call_method
  store_register r2
  pop
)";

// Traces every name a for-in over r2 meets.
constexpr const char* kEnumerateR2 = R"(
  push r2
  enumerate_value
next:
  store_register r1
  push null
  equals_typed
  if done
  push r1
  trace
  jump next
done:
)";

// Builds code that reads a dotted path and traces its type, using get_variable for the first name
// and get_member for each later one. For Math.PI: push "Math", get_variable, push "PI",
// get_member, type_of, trace.
std::string typeOf(const std::string& path) {
  std::string code;
  size_t start = 0;
  for (bool first = true;; first = false) {
    size_t dot = path.find('.', start);
    // When no dot is left, dot is npos and the unsigned difference runs past the end, so substr
    // takes the rest of the path.
    code += "push \"" + path.substr(start, dot - start) + "\"\n" + (first ? "get_variable\n" : "get_member\n");
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return code + "type_of\ntrace\n";
}

struct VisibilityCase {
  const char* path;
  int version;
  const char* type;
};

// Names each parameter in test output by path and version.
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.path << " v" << c.version; }

class BootstrapVisibility : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(BootstrapVisibility, FollowsTheVersionPrefixes) {
  const VisibilityCase& c = GetParam();
  // Each case gets a freshly built Environment, so nothing carries between paths.
  Environment env;
  EXPECT_EQ(env.run(typeOf(c.path), c.version), c.type);
}

// Each row pairs a dotted path and a script version with the expected type_of text; several rows
// come in pairs on either side of a version boundary.
const VisibilityCase kVisibility[] = {
    {"LoadVars", 5, "undefined"},
    {"LoadVars", 6, "function"},
    {"Function", 5, "undefined"},
    {"Function", 6, "function"},
    {"Object.prototype.watch", 5, "undefined"},
    {"Object.prototype.watch", 6, "function"},
    {"Object.prototype.toString", 5, "function"},
    {"MovieClip.prototype.getNextHighestDepth", 6, "undefined"},
    {"MovieClip.prototype.getNextHighestDepth", 7, "function"},
    {"MovieClip.prototype.attachMovie", 5, "function"},
    {"Date.prototype.getUTCMilliseconds", 5, "function"},
    {"System", 5, "undefined"},
    {"System.capabilities", 6, "object"},
    {"System.security.allowInsecureDomain", 6, "undefined"},
    {"System.security.allowInsecureDomain", 7, "function"},
    {"Math.PI", 5, "number"},
    {"Key.DELETEKEY", 5, "number"},
    {"Stage.addListener", 6, "function"},
    {"Mouse.addListener", 5, "undefined"},  // broadcaster members are version 6
    {"profile", 7, "undefined"},             // class 1021 is not in the table
    {"TextField.StyleSheet.prototype.parseColor", 7, "function"},
    {"MovieClipLoader.prototype.loadClip", 6, "undefined"},
    {"URIError", 7, "function"},
    {"ASnative", 5, "function"},
};

INSTANTIATE_TEST_SUITE_P(Paths, BootstrapVisibility, ::testing::ValuesIn(kVisibility));

// Scripts see the bootstrap's names, but for-in over _global meets none of them; only the name the
// script sets itself is traced.
TEST(Bootstrap, ForInOverGlobalMeetsOnlyWhatScriptsAdd) {
  Environment env;
  std::string code = std::string(kGlobalToR2) + R"(
    push r2
    push "added", int 1
    set_member
  )" + kEnumerateR2;
  EXPECT_EQ(env.run(code, 7), "added");
}

struct ScriptCase {
  const char* name;
  int version;
  const char* code;
  const char* traced;  // trace lines joined by commas
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class BootstrapScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BootstrapScripts, Trace) {
  const ScriptCase& c = GetParam();
  Environment env;
  // Each script starts from a freshly built environment, so a case that changes a prototype
  // affects no other.
  EXPECT_EQ(env.run(c.code, c.version), c.traced);
}

// In this assembly each call pushes its arguments last to first, then their count, then the
// callee: push int 4, int 100, int 2, "ASnative" calls ASnative(100, 4). call_method with
// undefined as the method name calls the function value on the stack itself.
const ScriptCase kScripts[] = {
    {"asnative_needs_exactly_two_arguments", 7, R"(
      push int 100, int 1, "ASnative"
      call_function
      type_of
      trace
      push int 4, int 100, int 2, "ASnative"
      call_function
      type_of
      trace
      push int 0, int 1021, int 2, "ASnative"
      call_function
      type_of
      trace
    )", "undefined,function,undefined"},
    {"context_menu_item_defaults_by_typed_equality", 7, R"(
      push undefined, null, "cb", "Open", int 4, "ContextMenuItem"
      new_object
      store_register r1
      pop
      push r1
      push "caption"
      get_member
      trace
      push r1
      push "separatorBefore"
      get_member
      trace
      push r1
      push "enabled"
      get_member
      trace
      push r1
      push "visible"
      get_member
      trace
      push int 0, r1, "copy"
      call_method
      push "enabled"
      get_member
      trace
    )", "Open,null,true,true,true"},
    {"context_menu_items_copy_and_hide", 7, R"(
      push "cb", int 1, "ContextMenu"
      new_object
      store_register r1
      pop
      push r1
      push "builtInItems"
      get_member
      push "forward_back"
      get_member
      trace
      push r1
      push "customItems"
      get_member
      push int 0
      push "Save", int 1, "ContextMenuItem"
      new_object
      set_member
      push r1
      push "customItems"
      get_member
      push "length", int 1
      set_member
      push int 0, r1, "copy"
      call_method
      store_register r2
      push "builtInItems"
      get_member
      push r1
      push "builtInItems"
      get_member
      strict_equals
      trace
      push r2
      push "customItems"
      get_member
      push int 0
      get_member
      push "caption"
      get_member
      trace
      push r2
      push "customItems"
      get_member
      push int 0
      get_member
      push r1
      push "customItems"
      get_member
      push int 0
      get_member
      strict_equals
      trace
      push int 0, r1, "hideBuiltInItems"
      call_method
      pop
      push r1
      push "builtInItems"
      get_member
      push "print"
      get_member
      trace
      push r2
      push "builtInItems"
      get_member
      push "print"
      get_member
      trace
    )", "true,true,Save,false,false,true"},
    {"errors_and_their_subclasses", 7, R"(
      push int 0, "Error"
      new_object
      store_register r1
      push int 0, r1, "toString"
      call_method
      trace
      push "bad", int 1, "Error"
      new_object
      push "message"
      get_member
      trace
      push "oops", int 1, "TypeError"
      new_object
      store_register r1
      push "name"
      get_member
      trace
      push int 0, r1, "toString"
      call_method
      trace
      push r1
      push "Error"
      get_variable
      instance_of
      trace
      push int 0, "EvalError"
      new_object
      push "message"
      get_member
      type_of
      trace
    )", "Error,bad,TypeError,oops,true,undefined"},
    {"to_locale_string_calls_to_string", 7, R"(
      push int 0, "Object"
      new_object
      store_register r1
      push "toString"
      define_function "" {
        push "mine"
        return
      }
      set_member
      push int 0, r1, "toLocaleString"
      call_method
      trace
    )", "mine"},
    {"set_prop_flags_by_name_and_for_all", 6, R"(
      push "a", int 1, "b", int 2, "c", int 3, int 3
      init_object
      store_register r2
      pop
      push int 1, "a,missing,c", r2, int 3, "ASSetPropFlags"
      call_function
      pop
    )"
     R"(
      push r2
      enumerate_value
    next1:
      store_register r1
      push null
      equals_typed
      if done1
      push r1
      trace
      jump next1
    done1:
      push int 1, int 0, null, r2, int 4, "ASSetPropFlags"
      call_function
      pop
      push int 4, null, r2, int 3, "ASSetPropFlags"
      call_function
      pop
      push r2
      push "a", int 9
      set_member
      push r2
      push "a"
      get_member
      trace
      push int 1024, "b", r2, int 3, "ASSetPropFlags"
      call_function
      pop
      push r2
      push "b"
      get_member
      trace
      push int 1, null, int 2, "ASSetPropFlags"
      call_function
      type_of
      trace
    )", "b,1,,undefined"},
    {"set_native_with_prefixes_and_first_number", 5, R"(
      push int 0, "Object"
      new_object
      store_register r2
      pop
      push int 0, "toUpperCase,6toLowerCase", int 102, r2, int 4, "ASSetNative"
      call_function
      pop
      push r2
      push "toLowerCase"
      get_member
      type_of
      trace
      push "Object"
      get_variable
      push "prototype"
      get_member
      push "up"
      push r2
      push "toUpperCase"
      get_member
      set_member
      push int 0, r2, "up"
      call_method
      trace
    )", "undefined,[OBJECT OBJECT]"},
    {"asconstructor_gives_a_prototype", 7, R"(
      push int 0, int 1999, int 2, "ASconstructor"
      call_function
      store_register r1
      push "prototype"
      get_member
      push "constructor"
      get_member
      push r1
      strict_equals
      trace
      push int 0, "Accessibility"
      get_variable
      push "isActive"
      call_method
      trace
    )", "true,false"},
    {"conversion_routines", 7, R"(
      push int 1, int 3, int 2, "ASnative"
      call_function
      store_register r1
      pop
      push "12", int 1, r1, undefined
      call_method
      push int 1
      add_typed
      trace
      push int 16, int 255, int 2, int 4, int 3, int 2, "ASnative"
      call_function
      push "call"
      call_method
      trace
      push "x", int 1, int 0, int 2, int 2, "ASnative"
      call_function
      push undefined
      call_method
      trace
    )", "13,ff,false"},
};

// Uses each case's name as the test name.
INSTANTIATE_TEST_SUITE_P(Cases, BootstrapScripts, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bootstrap, StreamThatDoesNotInflateLeavesTheNativeCore) {
  const uint8_t garbage[] = {0x78, 0x9c, 0xff, 0x00, 0x12};
  std::span<const uint8_t> full = bootstrapMovieStream();
  // The first half of the real stream, the garbage bytes and an empty span each fail to inflate.
  const std::vector<uint8_t> truncated(full.begin(), full.begin() + full.size() / 2);
  for (std::span<const uint8_t> stream :
       {std::span<const uint8_t>(garbage), std::span<const uint8_t>(truncated), std::span<const uint8_t>()}) {
    Environment env(stream);
    std::set<std::string> names;
    // Walks _global's own records through their next links; __proto__ is left out of the
    // comparison.
    for (PropertyRecord* r = env.rt.global()->firstRecord(); r; r = r->next)
      if (r->name->name() != "__proto__") names.insert(std::string(r->name->name()));
    // When inflating fails, only the names the native core puts on _global remain, with nothing
    // the movie's actions would add.
    EXPECT_EQ(names, (std::set<std::string>{"ASconstructor", "ASnative", "Function", "Infinity", "NaN", "Object"}));
  }
}

TEST(Bootstrap, InflatedMovieHasOneActionList) {
  std::vector<uint8_t> movie;
  // Default settings inflate the real stream, and its one action list is read as version 7.
  ASSERT_TRUE(inflateBootstrapMovie(bootstrapMovieStream(), {}, movie));
  int version = 0;
  EXPECT_FALSE(bootstrapActions(movie, version).empty());
  EXPECT_EQ(version, 7);
  BootstrapSettings tight;
  // A cap one byte below the inflated size makes the same stream fail.
  tight.maxMovieBytes = movie.size() - 1;
  EXPECT_FALSE(inflateBootstrapMovie(bootstrapMovieStream(), tight, movie));
}

struct ChannelCase {
  const char* name;
  bool local;
  bool allowed;
  const char* port;
  const char* traced;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class LocalTextChannelAccess : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(LocalTextChannelAccess, OpensOnlyForLocalFilesWhenAllowed) {
  const ChannelCase& c = GetParam();
  Environment env;
  // The host's local flag and the channel's allowed setting are the two switches each case sets.
  env.host.local = c.local;
  env.channel.settings().allowed = c.allowed;
  // Each ASnative call returns a function that call_method then calls. The first gets the port
  // alone, and its trace shows whether opening succeeded; the second gets the port and hi, and
  // traces the reply.
  std::string code = std::string("push ") + c.port + R"(, int 1, int 5, int 2341, int 2, "ASnative"
      call_function
      push undefined
      call_method
      trace
      push "hi", )" + c.port + R"(, int 2, int 19, int 2341, int 2, "ASnative"
      call_function
      push undefined
      call_method
      trace
  )";
  EXPECT_EQ(env.run(code, 7), c.traced);
  // When the first trace is not true, no case reached the channel's open.
  if (std::string(c.traced).rfind("true", 0) != 0) {
    EXPECT_TRUE(env.channel.opened.empty());
  }
}

// The port 4000.9 is accepted in the local case; 1023 and 65536 are refused even for local files.
const ChannelCase kChannel[] = {
    {"local_file", true, true, "double 4000.9", "true,echo hi"},
    {"network_movie_is_refused", false, true, "int 4000", "false,undefined"},
    {"administrator_turned_it_off", true, false, "int 4000", "false,undefined"},
    {"privileged_port_is_refused", true, true, "int 1023", "false,undefined"},
    {"port_past_the_range_is_refused", true, true, "int 65536", "false,undefined"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LocalTextChannelAccess, ::testing::ValuesIn(kChannel),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
