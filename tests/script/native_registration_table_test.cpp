// Every native method the bootstrap registers sits where scripts look for it
// and carries its class and method number, so ASnative(class, n) and the
// named method reach the same native code; and the registration lists of
// the engine, the library and the player give a runtime each class once.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bindings/player_classes.h"
#include "resources/bootstrap_movie.h"
#include "script/lib/bootstrap.h"
#include "script/lib/library_classes.h"
#include "script/lib/array_natives.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/atom.h"
#include "script/vm/function_object.h"
#include "script/vm/native_registration.h"
#include "script/vm/script_object.h"
#include "tests/script/interpreter_harness.h"

namespace lumora {
namespace {

// One row of expected registrations: the names sit on one object and take consecutive method
// numbers of one class. For example, {101, 10, "Function.prototype", "call apply"} expects call as
// 101/10 and apply as 101/11.
struct NativeList {
  int classNumber;
  // Method number of the first name; each later name in the row takes the next number.
  int first;
  const char* target;  // a dot path from _global
  const char* names;   // in method order, separated by blanks
};

// A class may be split over several rows with different first numbers, like Date's rows at 0 and
// 128. A row with one name checks a single function stored under that name. Each row is walked and
// counted by EveryListedMethodCarriesItsNumbers.
const NativeList kLists[] = {
    {101, 0, "Object.prototype", "watch unwatch addProperty valueOf toString hasOwnProperty isPrototypeOf isPropertyEnumerable"},
    {101, 10, "Function.prototype", "call apply"},
    {106, 0, "Number.prototype", "valueOf toString"},
    {107, 0, "Boolean.prototype", "valueOf toString"},
    {103, 0, "Date.prototype",
     "getFullYear getYear getMonth getDate getDay getHours getMinutes getSeconds getMilliseconds setFullYear "
     "setMonth setDate setHours setMinutes setSeconds setMilliseconds getTime setTime getTimezoneOffset toString "
     "setYear"},
    {103, 128, "Date.prototype",
     "getUTCFullYear getUTCYear getUTCMonth getUTCDate getUTCDay getUTCHours getUTCMinutes getUTCSeconds "
     "getUTCMilliseconds setUTCFullYear setUTCMonth setUTCDate setUTCHours setUTCMinutes setUTCSeconds "
     "setUTCMilliseconds"},
    {251, 1, "String.prototype",
     "valueOf toString toUpperCase toLowerCase charAt charCodeAt concat indexOf lastIndexOf slice substring split "
     "substr"},
    // Array (252): ArrayMethodsCarryTheNumbersOfTheArrayNatives below.
    {200, 0, "Math", "abs min max sin cos atan2 tan exp log sqrt round random floor ceil atan asin acos pow"},
    {500, 0, "Sound.prototype",
     "getPan getTransform getVolume setPan setTransform setVolume stop attachSound start getDuration setDuration "
     "getPosition setPosition loadSound getBytesLoaded getBytesTotal"},
    {900, 0, "MovieClip.prototype",
     "attachMovie swapDepths localToGlobal globalToLocal hitTest getBounds getBytesTotal getBytesLoaded "
     "attachAudio attachVideo getDepth setMask play stop nextFrame prevFrame gotoAndPlay gotoAndStop "
     "duplicateMovieClip removeMovieClip startDrag stopDrag getNextHighestDepth getInstanceAtDepth getQMVVersion"},
    {901, 0, "MovieClip.prototype",
     "createEmptyMovieClip beginFill beginGradientFill moveTo lineTo curveTo lineStyle endFill clear"},
    {253, 1, "XMLNode.prototype",
     "cloneNode removeNode insertBefore appendChild hasChildNodes toString getNamespaceForPrefix "
     "getPrefixForNamespace"},
    {253, 10, "XML.prototype", "createElement createTextNode parseXML"},
    {301, 0, "LoadVars.prototype", "load send sendAndLoad decode"},
    {400, 0, "XMLSocket.prototype", "connect send close"},
    {600, 0, "Selection", "getBeginIndex getEndIndex getCaretIndex getFocus setFocus setSelection"},
    {700, 0, "Color.prototype", "setRGB setTransform getRGB getTransform"},
    {5, 0, "Mouse", "show hide"},
    {800, 0, "Key", "getAscii getCode isDown isToggled"},
    {104, 100, "TextField.prototype",
     "replaceSel getTextFormat setTextFormat removeTextField getNewTextFormat setNewTextFormat getDepth replaceText"},
    {113, 100, "TextField.StyleSheet.prototype", "update parseCSSInternal parseCSSFontFamily parseColor"},
    {113, 1, "TextField.StyleSheet.prototype",
     "getStyle setStyle clear getStyleNames doTransform transform parseCSS parse onData"},
    {667, 1, "Video.prototype", "attachVideo clear"},
    {1999, 0, "Accessibility", "isActive sendEvent updateProperties"},
    {2100, 0, "NetConnection.prototype", "connect close call addHeader"},
    {2101, 0, "NetStream.prototype", "close attachAudio attachVideo send setBufferTime"},
    {2102, 0, "Camera.prototype", "setMode setQuality setKeyFrameInterval setMotionLevel setLoopback setCursor"},
    {2104, 0, "Microphone.prototype", "setSilenceLevel setRate setGain setUseEchoSuppression"},
    {2106, 0, "SharedObject.prototype", "connect send flush close getSize setFps clear"},
    {12, 0, "System.security", "allowDomain allowInsecureDomain"},
    {2200, 0, "LocalConnection.prototype", "connect send close domain"},
    {112, 100, "MovieClipLoader.prototype", "loadClip getProgress unloadClip"},
    {111, 100, "PrintJob.prototype", "start addPage send"},
    {1067, 1, "TextSnapshot.prototype",
     "getCount setSelected getSelected getText getSelectedText hitTestTextNearPos findText setSelectColor"},
    // Single functions stored by name.
    {101, 8, "Object", "registerClass"},
    {251, 14, "String", "fromCharCode"},
    {103, 257, "Date", "UTC"},
    {104, 201, "TextField", "getFontList"},
    {105, 3, "Button.prototype", "getDepth"},
    {1066, 0, "System", "setClipboard"},
    {2107, 0, "System", "showSettings"},
};

// Splits on any whitespace, so repeated blanks give no empty names. Adjacent literals in kLists
// are joined with no space added, so each piece must end in a blank or two names merge into one.
std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Looks the name up through get, so inherited values count too. A null object and a non-object
// value both give null, so a broken path stays null through later steps.
ScriptObject* member(ScriptRuntime& rt, ScriptObject* o, const std::string& name) {
  if (!o) return nullptr;
  AtomRef atom = Atom::intern(name);
  ScriptValue v = o->get(rt, atom.get());
  return v.isObject() ? v.asObject() : nullptr;
}

// The bootstrap's environment, with every class a player registers.
class NativeRegistration : public ::testing::Test {
 protected:
  // Registration comes before buildEnvironment because makeTableNative gives null for unregistered
  // classes (see BareRuntimeHasTheEngineClasses). The ASSERT stops the test if no _global was
  // built.
  void SetUp() override {
    test::registerNativeClasses(rt, embedder);
    buildEnvironment(rt, interp, bootstrapMovieStream());
    ASSERT_NE(rt.global(), nullptr);
  }
  // The native function `name` of `target` carries the class and method.
  void expectNative(ScriptObject* target, const std::string& where, const std::string& name, int classNumber,
                    int method) {
    // A missing member, a non-function or a scripted function fails the ASSERT, and the streamed
    // where.name says which entry failed. An ASSERT in this helper returns only from the helper,
    // so the loop goes on with the next name.
    ScriptObject* f = member(rt, target, name);
    FunctionData* data = f ? f->function() : nullptr;
    ASSERT_TRUE(data && data->isNative()) << where << "." << name;
    EXPECT_EQ(data->classNumber, classNumber) << where << "." << name;
    EXPECT_EQ(data->methodNumber, method) << where << "." << name;
  }

  // Members are destroyed in reverse order, so declaring embedder first keeps it alive until rt is
  // gone. interp is built from rt and host, so it is declared after both.
  ScriptEmbedder embedder;
  ScriptRuntime rt;
  test::TraceHost host;
  ActionInterpreter interp{rt, &host};
};

TEST_F(NativeRegistration, EveryListedMethodCarriesItsNumbers) {
  int checked = 0;
  for (const NativeList& list : kLists) {
    ScriptObject* target = rt.global();
    std::istringstream path(list.target);
    // Walks the dotted target one part at a time from _global; "TextField.StyleSheet.prototype"
    // takes three lookups.
    for (std::string part; std::getline(path, part, '.');) target = member(rt, target, part);
    ASSERT_NE(target, nullptr) << list.target;
    // Numbering restarts at each row's first number: in the Date row at 128, getUTCFullYear is 128
    // and setUTCMilliseconds is 143.
    int method = list.first;
    for (const std::string& name : words(list.names)) {
      expectNative(target, list.target, name, list.classNumber, method);
      ++method;
      ++checked;
    }
  }
  // Counts one per name, so adding or removing a name in kLists means changing this total.
  EXPECT_EQ(checked, 245);  // every name of the lists above
  // Each listed class number must also be in the runtime's class table, where find returns null
  // for numbers it lacks.
  for (const NativeList& list : kLists)
    EXPECT_NE(rt.nativeClasses().find(list.classNumber), nullptr) << list.target << " " << list.classNumber;
}

// Each class number comes from one list only, and together the lists give
// a player's runtime these classes: the ones with natives and the reserved
// stand-ins.
TEST(NativeClassLists, RegisterEachClassOnce) {
  // Maps each class number to the first list that named it, so a repeat reports both lists in the
  // failure message.
  std::map<int, std::string> owner;
  // Each entry of one list must have a dispatcher and a non-empty name; emplace reports added as
  // false when an earlier list already owns the number.
  auto enter = [&](const char* list, std::span<const NativeClass> classes) {
    for (const NativeClass& c : classes) {
      EXPECT_NE(c.dispatch, nullptr) << list << " " << c.number;
      EXPECT_NE(std::string(c.name), "") << list << " " << c.number;
      auto [it, added] = owner.emplace(c.number, list);
      EXPECT_TRUE(added) << c.number << " in " << it->second << " and " << list;
    }
  };
  enter("engine", engineClasses());
  enter("library", libraryClasses());
  enter("player", playerClasses());
  enter("reserved", reservedClasses());
  // Every reserved entry must dispatch to nativesNotBuilt.
  for (const NativeClass& c : reservedClasses()) EXPECT_EQ(c.dispatch, &nativesNotBuilt) << c.number;

  ScriptEmbedder embedder;
  ScriptRuntime rt;
  test::registerNativeClasses(rt, embedder);
  // After registration the runtime holds the embedder that was passed in.
  EXPECT_EQ(rt.embedder(), &embedder);
  std::vector<int> numbers;
  // The numbers are compared as an ordered vector, so the table must list them in exactly this
  // ascending order.
  for (const NativeClass& c : rt.nativeClasses().classes()) numbers.push_back(c.number);
  const std::vector<int> expected = {1,    2,    3,    4,    5,    9,    11,   12,   100,  101,  102,  103,
                                     104,  105,  106,  107,  110,  111,  112,  113,  200,  250,  251,  252,
                                     253,  300,  301,  400,  500,  600,  666,  667,  700,  800,  900,  901,
                                     1066, 1067, 1999, 2100, 2101, 2102, 2104, 2106, 2107, 2200, 2201, 2341};
  EXPECT_EQ(numbers, expected);
  // With each number owned once, equal sizes mean the four lists together name exactly as many
  // classes as the runtime ends up with.
  EXPECT_EQ(owner.size(), expected.size());
}

// A bare runtime knows only the engine's own classes; ASnative of anything
// else gives nothing.
TEST(NativeClassLists, BareRuntimeHasTheEngineClasses) {
  // A runtime with no registration calls has no embedder and only the engine's classes.
  ScriptRuntime rt;
  EXPECT_EQ(rt.embedder(), nullptr);
  EXPECT_EQ(rt.nativeClasses().classes().size(), engineClasses().size());
  // makeTableNative gives null for a class number the runtime does not have, which is how ASnative
  // of an unregistered class comes out empty.
  EXPECT_NE(makeTableNative(rt, kSetPropFlagsClass, 0), nullptr);
  EXPECT_EQ(makeTableNative(rt, 101, 0), nullptr);
  registerLibraryClasses(rt);
  // Library registration adds 101 (Object's class in kLists), but 900 stays missing while only the
  // library is registered.
  EXPECT_NE(makeTableNative(rt, 101, 0), nullptr);
  EXPECT_EQ(makeTableNative(rt, 900, 0), nullptr);
}

// Array by the one table of its method numbers (array_natives.h).
TEST_F(NativeRegistration, ArrayMethodsCarryTheNumbersOfTheArrayNatives) {
  // The Array constructor is itself a native on _global carrying kArrayConstructor, and the
  // prototype lookup below goes through it.
  expectNative(rt.global(), "_global", "Array", kArrayNativeClass, kArrayConstructor);
  ScriptObject* prototype = member(rt, member(rt, rt.global(), "Array"), "prototype");
  ASSERT_NE(prototype, nullptr);
  // Names and numbers both come from kArrayMethodNames, so this check follows that table instead
  // of a row in kLists.
  for (const ArrayMethodName& m : kArrayMethodNames)
    expectNative(prototype, "Array.prototype", std::string(m.name), kArrayNativeClass, m.method);
}

}  // namespace
}  // namespace lumora
