/*
 * Lists the native classes the player supplies, each tagged with its class number, and the class
 * numbers that are registered with nativesNotBuilt instead. It then installs both lists in a
 * runtime along with the runtime's embedder.
 */
#include "bindings/player_classes.h"

#include "bindings/button_natives.h"
#include "bindings/clip_drawing_natives.h"
#include "bindings/clip_methods.h"
#include "bindings/color_natives.h"
#include "bindings/input_natives.h"
#include "bindings/interval_natives.h"
#include "bindings/loading/data_load_natives.h"
#include "bindings/loading/movie_clip_loader_natives.h"
#include "bindings/local_text_channel_natives.h"
#include "bindings/script_embedder.h"
#include "bindings/security_natives.h"
#include "bindings/shared_object_natives.h"
#include "bindings/sound_natives.h"
#include "bindings/text/style_sheet_natives.h"
#include "bindings/text/text_field_natives.h"
#include "bindings/text/text_format_natives.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// One line per class.
constexpr NativeClass kPlayerClasses[] = {
    kMouseNatives,             // 5
    kSecurityNatives,          // 12
    kTextFieldNatives,         // 104
    kButtonNatives,            // 105
    kTextFormatNatives,        // 110
    kMovieClipLoaderNatives,   // 112
    kStyleSheetNatives,        // 113
    kIntervalNatives,          // 250
    kDataLoadNatives,          // 301
    kSoundNatives,             // 500
    kSelectionNatives,         // 600
    kStageNatives,             // 666
    kColorNatives,             // 700
    kKeyNatives,               // 800
    kClipNatives,              // 900
    kClipDrawingNatives,       // 901
    kSharedObjectNatives,      // 2106
    kLocalTextChannelNatives,  // 2341
};

// A class whose natives are built moves from here to kPlayerClasses.
constexpr NativeClass kReservedClasses[] = {
    {11, "System.capabilities", nativesNotBuilt},
    {111, "PrintJob", nativesNotBuilt},
    {400, "XMLSocket", nativesNotBuilt},
    {667, "Video", nativesNotBuilt},
    {1066, "System.setClipboard", nativesNotBuilt},
    {1067, "TextSnapshot", nativesNotBuilt},
    {2100, "NetConnection", nativesNotBuilt},
    {2101, "NetStream", nativesNotBuilt},
    {2102, "Camera", nativesNotBuilt},
    {2104, "Microphone", nativesNotBuilt},
    {2107, "System.showSettings, exactSettings", nativesNotBuilt},
    {2200, "LocalConnection", nativesNotBuilt},
    {2201, "System.Product", nativesNotBuilt},
};

}  // namespace

// Both views span whole constant tables that live for the program's lifetime, so callers may keep
// them.
std::span<const NativeClass> playerClasses() { return kPlayerClasses; }
std::span<const NativeClass> reservedClasses() { return kReservedClasses; }

void registerPlayerClasses(ScriptRuntime& rt, ScriptEmbedder& embedder) {
  // Reserved classes are added before the built ones. The embedder is passed by address, so it
  // must stay alive for as long as the runtime may use it.
  rt.nativeClasses().add(reservedClasses());
  rt.nativeClasses().add(playerClasses());
  rt.setEmbedder(&embedder);
}

}  // namespace lumora
