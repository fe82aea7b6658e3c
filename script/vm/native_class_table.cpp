#include "script/vm/native_class_table.h"

#include <algorithm>
#include <array>

#include "script/lib/array_natives.h"
#include "script/lib/boolean_natives.h"
#include "bindings/loading/data_load_natives.h"
#include "script/lib/date_natives.h"
#include "bindings/button_natives.h"
#include "bindings/clip_drawing_natives.h"
#include "bindings/clip_methods.h"
#include "bindings/color_natives.h"
#include "script/vm/function_object.h"
#include "script/lib/global_functions.h"
#include "bindings/input_natives.h"
#include "bindings/interval_natives.h"
#include "script/lib/math_natives.h"
#include "net/local_text_channel.h"
#include "bindings/loading/movie_clip_loader_natives.h"
#include "script/vm/native_registration.h"
#include "script/lib/number_natives.h"
#include "script/lib/object_natives.h"
#include "bindings/security_natives.h"
#include "bindings/sound_natives.h"
#include "script/lib/string_natives.h"
#include "script/lib/xml/xml_natives.h"

namespace lumora {
namespace {

struct NativeClassEntry {
  int number;
  NativeClassDispatcher dispatcher;
};

// One entry per native class, in ascending class order. A class whose
// natives arrive with a later subsystem is listed with nativesNotBuilt so
// that its registration by the bootstrap already gives function objects.
constexpr std::array kNativeClasses{
    NativeClassEntry{1, setPropFlagsNative},  // ASSetPropFlags
    NativeClassEntry{2, constructCheckNative}, // constructor-call test
    NativeClassEntry{3, conversionNatives},   // conversions
    NativeClassEntry{4, setNativeNative},     // ASSetNative
    NativeClassEntry{5, mouseNatives},        // Mouse
    NativeClassEntry{9, updateAfterEventNative}, // updateAfterEvent
    NativeClassEntry{11, nativesNotBuilt},    // System.capabilities
    NativeClassEntry{12, securityNatives},    // System.security
    NativeClassEntry{100, globalFunctions},   // global functions
    NativeClassEntry{101, objectNatives},     // Object, Function, AsBroadcaster
    NativeClassEntry{102, caseNatives},       // ASCII case conversion
    NativeClassEntry{103, dateNatives},       // Date
    NativeClassEntry{104, nativesNotBuilt},   // TextField
    NativeClassEntry{105, buttonNatives},     // Button
    NativeClassEntry{106, numberNatives},     // Number
    NativeClassEntry{107, booleanNatives},    // Boolean
    NativeClassEntry{110, nativesNotBuilt},   // TextFormat
    NativeClassEntry{111, nativesNotBuilt},   // PrintJob
    NativeClassEntry{112, movieClipLoaderNatives},  // MovieClipLoader
    NativeClassEntry{113, nativesNotBuilt},   // TextField.StyleSheet
    NativeClassEntry{200, mathNatives},       // Math
    NativeClassEntry{250, intervalNatives},   // setInterval, clearInterval
    NativeClassEntry{251, stringNatives},     // String
    NativeClassEntry{252, arrayNatives},      // Array
    NativeClassEntry{253, xmlNatives},        // XMLNode, XML, LoadVars
    NativeClassEntry{300, xmlTokensNative},   // XML tokens to objects
    NativeClassEntry{301, dataLoadNatives},   // load, send, sendAndLoad, decode
    NativeClassEntry{400, nativesNotBuilt},   // XMLSocket
    NativeClassEntry{500, soundNatives},      // Sound
    NativeClassEntry{600, selectionNatives},  // Selection
    NativeClassEntry{666, stageNatives},      // Stage
    NativeClassEntry{667, nativesNotBuilt},   // Video
    NativeClassEntry{700, colorNatives},      // Color
    NativeClassEntry{800, keyNatives},        // Key
    NativeClassEntry{900, clipNatives},       // MovieClip
    NativeClassEntry{901, clipDrawingNatives},  // MovieClip drawing
    NativeClassEntry{1066, nativesNotBuilt},  // System.setClipboard
    NativeClassEntry{1067, nativesNotBuilt},  // TextSnapshot
    NativeClassEntry{1999, accessibilityNatives}, // Accessibility
    NativeClassEntry{2100, nativesNotBuilt},  // NetConnection
    NativeClassEntry{2101, nativesNotBuilt},  // NetStream
    NativeClassEntry{2102, nativesNotBuilt},  // Camera
    NativeClassEntry{2104, nativesNotBuilt},  // Microphone
    NativeClassEntry{2106, nativesNotBuilt},  // SharedObject
    NativeClassEntry{2107, nativesNotBuilt},  // System.showSettings, exactSettings
    NativeClassEntry{2200, nativesNotBuilt},  // LocalConnection
    NativeClassEntry{2201, nativesNotBuilt},  // System.Product
    NativeClassEntry{2341, localTextChannelNatives}, // local text channel
};
static_assert(kNativeClasses.size() == 48);

// Dispatchers handed over by higher layers, by position in kNativeClasses.
std::array<NativeClassDispatcher, kNativeClasses.size()> gPluggedIn{};

const NativeClassEntry* entryOf(int classNumber) {
  auto it = std::lower_bound(kNativeClasses.begin(), kNativeClasses.end(), classNumber,
                             [](const NativeClassEntry& e, int n) { return e.number < n; });
  if (it == kNativeClasses.end() || it->number != classNumber) return nullptr;
  return &*it;
}

}  // namespace

void nativesNotBuilt(NativeCallRecord& call) { call.result.clear(); }

NativeClassDispatcher findNativeClass(int classNumber) {
  const NativeClassEntry* e = entryOf(classNumber);
  if (!e) return nullptr;
  const NativeClassDispatcher plugged = gPluggedIn[size_t(e - kNativeClasses.data())];
  return plugged ? plugged : e->dispatcher;
}

void setNativeClass(int classNumber, NativeClassDispatcher dispatcher) {
  if (const NativeClassEntry* e = entryOf(classNumber)) gPluggedIn[size_t(e - kNativeClasses.data())] = dispatcher;
}

}  // namespace lumora
