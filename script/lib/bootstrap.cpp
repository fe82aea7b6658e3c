/*
 * Builds a domain's script environment in two steps. First, native code makes the global object
 * with its core and the two registration primitives. Then a zlib-compressed movie is inflated, the
 * action list of its first frame is located, and that list runs while the runtime's registering
 * flag is set. The inflated buffer is local to runBootstrap and lives across the interpreter call.
 * Afterwards every property of the global object is marked not enumerable, whatever the bootstrap
 * defined.
 */
#include "script/lib/bootstrap.h"

#include <zlib.h>

#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "script/vm/action_interpreter.h"
#include "script/lib/global_object.h"
#include "script/vm/native_registration.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

bool inflateBootstrapMovie(std::span<const uint8_t> stream, const BootstrapSettings& settings,
                           std::vector<uint8_t>& movie) {
  movie.clear();
  // An empty stream fails before zlib is initialised, so no inflateEnd is needed on that path.
  if (stream.empty()) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  uint8_t chunk[4096];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof chunk - z.avail_out;
    // Checked before appending, so movie never grows past maxMovieBytes, and the limit takes the
    // same exit as corrupt data.
    if (movie.size() + produced > settings.maxMovieBytes) status = Z_MEM_ERROR;
    if (status != Z_OK && status != Z_STREAM_END) break;
    movie.insert(movie.end(), chunk, chunk + produced);
    if (status == Z_OK && produced == 0 && z.avail_in == 0) status = Z_BUF_ERROR;  // truncated
  }
  inflateEnd(&z);
  // Any failure, the size limit included, leaves movie empty rather than partly filled.
  if (status != Z_STREAM_END) movie.clear();
  return status == Z_STREAM_END;
}

std::span<const uint8_t> bootstrapActions(std::span<const uint8_t> movie, int& version) {
  // Header: "QMU", version, 32-bit length, frame rectangle, rate, frame count.
  if (movie.size() < 8 || movie[0] != 'Q' || movie[1] != 'M' || movie[2] != 'U') return {};
  version = movie[3];
  // Reading starts at byte 8, past the signature, the version byte and the 32-bit length.
  StreamCursor cursor(movie.data(), static_cast<int32_t>(movie.size()), 8);
  cursor.version = version;
  cursor.readRect();
  // The rectangle is bit-packed, so the cursor is realigned to a byte before the 4 bytes of rate
  // and frame count are skipped.
  cursor.align();
  cursor.skip(4);
  for (;;) {
    const int code = readTagHeader(cursor, cursor.size);
    // Only tags before the first frame ends are searched, so a first frame with no action list
    // yields an empty span, as does a bad header.
    if (code < 0 || code == T_END || code == T_SHOW_FRAME) return {};
    if (code == T_DO_ACTION)
      return movie.subspan(static_cast<size_t>(cursor.position), static_cast<size_t>(cursor.tagEnd - cursor.position));
    cursor.position = cursor.tagEnd;
  }
}

ScriptObject* makeEnvironmentCore(ScriptRuntime& rt) {
  ScriptObject* global = makeGlobalObject(rt);
  if (!global) return nullptr;
  defineGlobal(rt, "ASnative", ScriptValue::object(makeRegistrationPrimitive(rt, false)), kDontEnum);
  defineGlobal(rt, "ASconstructor", ScriptValue::object(makeRegistrationPrimitive(rt, true)), kDontEnum);
  return global;
}

void runBootstrap(ScriptRuntime& rt, ActionInterpreter& interp, ScriptObject* global, std::span<const uint8_t> stream,
                  const BootstrapSettings& settings) {
  if (!global) return;
  rt.setGlobal(global);
  // The flag is restored to its earlier value rather than to false, so a caller that had it set
  // keeps it set.
  const bool wasRegistering = std::exchange(rt.registering, true);
  std::vector<uint8_t> movie;
  int version = 7;
  if (inflateBootstrapMovie(stream, settings, movie)) {
    std::span<const uint8_t> actions = bootstrapActions(movie, version);
    // The list runs from the inflated buffer, which lives until it is done;
    // functions it makes keep copies of their bodies.
    if (!actions.empty()) interp.runRegistration(actions, version);
  }
  // Runs even when nothing inflated, so the native core is hidden from enumeration as well.
  for (PropertyRecord* r = global->firstRecord(); r; r = r->next) r->attributes |= kDontEnum;
  rt.registering = wasRegistering;
}

ScriptObject* buildEnvironment(ScriptRuntime& rt, ActionInterpreter& interp, std::span<const uint8_t> stream,
                               const BootstrapSettings& settings) {
  ScriptObject* global = makeEnvironmentCore(rt);
  runBootstrap(rt, interp, global, stream, settings);
  return global;
}

}  // namespace lumora
