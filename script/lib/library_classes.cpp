/*
 * Collects the language library's native classes in one constant table, indexed by nothing but
 * listing order, and hands the whole table to a runtime's native class table in a single add.
 */
#include "script/lib/library_classes.h"

#include "script/lib/array_natives.h"
#include "script/lib/boolean_natives.h"
#include "script/lib/date_natives.h"
#include "script/lib/global_functions.h"
#include "script/lib/math_natives.h"
#include "script/lib/number_natives.h"
#include "script/lib/object_natives.h"
#include "script/lib/string_natives.h"
#include "script/lib/xml/xml_natives.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// One line per class.
constexpr NativeClass kLibraryClasses[] = {
    kGlobalFunctionNatives,  // 100
    kObjectNatives,          // 101
    kDateNatives,            // 103
    kNumberNatives,          // 106
    kBooleanNatives,         // 107
    kMathNatives,            // 200
    kStringNatives,          // 251
    kArrayNatives,           // 252
    kXmlNatives,             // 253
    kXmlTokenNatives,        // 300
};

}  // namespace

// The span views a static array, so it stays valid for the life of the program.
std::span<const NativeClass> libraryClasses() { return kLibraryClasses; }

void registerLibraryClasses(ScriptRuntime& rt) { rt.nativeClasses().add(libraryClasses()); }

}  // namespace lumora
