// Sound statements: WAV and MP3 files are read from next to the source.
#include <optional>

#include "base/ascii_text.h"
#include "tools/bitmap_writer.h"
#include "tools/qasm_builder.h"

namespace lumora::kit {

namespace {

// Loads the whole file. A load error goes to fail, which throws a QasmFailure with the statement's
// line, so callers only ever receive the filled byte vector.
std::vector<uint8_t> file(QasmArgs& args, const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!loadFile(path, bytes, error)) args.fail(error);
  return bytes;
}

// Decodes WAV bytes into a PcmSound. The error text is prefixed with the path so the message names
// the file that failed.
PcmSound wav(QasmArgs& args, const std::string& path) {
  PcmSound pcm;
  std::string error;
  if (!readWav(file(args, path), pcm, error)) args.fail(path + ": " + error);
  return pcm;
}

// Same as wav, but decodes MP3 data, with the same path-prefixed error.
Mp3File mp3(QasmArgs& args, const std::string& path) {
  Mp3File m;
  std::string error;
  if (!readMp3(file(args, path), m, error)) args.fail(path + ": " + error);
  return m;
}

// adpcm=BITS (2..5) asks for ADPCM instead of raw samples.
int adpcmBits(QasmArgs& args) {
  // Without adpcm= the result is 0, which callers read as raw samples. A value outside 2..5 makes
  // parseInteger throw, so any nonzero result lies in that range.
  std::optional<QasmToken> t = args.option("adpcm");
  return t ? int(parseInteger(*t, args.line(), 2, 5)) : 0;
}

}  // namespace

// Reads the sound id, the file path, then the adpcm= and seek= options. The file extension alone
// picks the format, and each format rejects the option that belongs to the other.
std::vector<uint8_t> QasmBuilder::sound(QasmArgs& args, const QasmStatement& s) {
  uint16_t id = u16(args, "sound id");
  const std::string path = resolvePath(args.next("WAV or MP3 file").value);
  const int bits = adpcmBits(args);
  const std::optional<uint16_t> seek = u16Option(args, "seek");
  // The check ignores case, so "song.MP3" also takes the MP3 path; every other extension is read
  // as WAV.
  if (endsWithIgnoringCase(path, ".mp3")) {
    if (bits) args.fail("an MP3 sound is not ADPCM-encoded");
    return writeMp3SoundTag(id, mp3(args, path), seek.value_or(0));
  }
  if (seek) args.fail("seek= is for MP3 sounds");
  // bits doubles as the encoding switch: 0 gives Raw, and 2..5 gives Adpcm with that many bits per
  // sample.
  return writeSoundTag(id, wav(args, path), bits ? SoundEncoding::Adpcm : SoundEncoding::Raw, bits);
}

// "stop" and "nomultiple" are positional words found anywhere among the arguments; in=, out=,
// loops= and envelope= are options. Absent options stay nullopt, so "not given" stays distinct
// from 0.
SoundInfo QasmBuilder::soundInfoOptions(QasmArgs& a) {
  SoundInfo info;
  info.stop = a.flag("stop");
  info.noMultiple = a.flag("nomultiple");
  auto u32Option = [&](const char* key) -> std::optional<uint32_t> {
    std::optional<QasmToken> t = a.option(key);
    if (!t) return std::nullopt;
    return static_cast<uint32_t>(parseInteger(*t, a.line(), 0, 0xFFFFFFFF));
  };
  info.inPoint = u32Option("in");
  info.outPoint = u32Option("out");
  info.loops = u16Option(a, "loops");
  // An empty envelope= still creates an empty envelope rather than leaving it unset. For example,
  // envelope=0:32768:32768,44100:0:65535 gives two points.
  if (std::optional<QasmToken> env = a.option("envelope")) {
    info.envelope.emplace();
    if (!env->value.empty()) {
      for (const std::string& point : splitList(env->value)) {
        std::vector<std::string> p = splitList(point, ':');
        // fail throws, so the indexing below only runs on exactly three parts; "10:5" is rejected.
        if (p.size() != 3) a.fail("an envelope point is MARK:LEFT:RIGHT");
        info.envelope->push_back(SoundEnvelopePoint{
            static_cast<uint32_t>(parseInteger(QasmToken{"", p[0], false}, a.line(), 0, 0xFFFFFFFF)),
            static_cast<uint16_t>(parseInteger(QasmToken{"", p[1], false}, a.line(), 0, 0xFFFF)),
            static_cast<uint16_t>(parseInteger(QasmToken{"", p[2], false}, a.line(), 0, 0xFFFF))});
      }
    }
    // Checked after every point has parsed, so a malformed point is reported before an over-long
    // list.
    if (info.envelope->size() > 255) a.fail("too many envelope points");
  }
  return info;
}

// Writes the sound id, then the encoded play options, into one BitWriter buffer.
std::vector<uint8_t> QasmBuilder::startSound(QasmArgs& args, const QasmStatement& s) {
  BitWriter w;
  w.u16(u16(args, "sound id"));
  writeSoundInfo(w, soundInfoOptions(args));
  return w.take();
}

std::vector<uint8_t> QasmBuilder::streamHead(QasmArgs& args, const QasmStatement& s) {
  const std::string path = resolvePath(args.next("WAV or MP3 file").value);
  const int bits = adpcmBits(args);
  const std::optional<uint16_t> seek = u16Option(args, "seek");
  // header_.rate is read as 8.8 fixed point, so dividing by 256 gives frames per second; for
  // example, 6144 gives 24.0.
  const double fps = header_.rate / 256.0;
  std::string error;
  bool started;
  if (endsWithIgnoringCase(path, ".mp3")) {
    started = stream_.startMp3(mp3(args, path), fps, seek.value_or(0), error);
  } else {
    started = stream_.startPcm(wav(args, path), bits ? SoundEncoding::Adpcm : SoundEncoding::Raw, bits, fps, error);
  }
  // Start errors come back through error and are thrown with this statement's line.
  if (!started) args.fail(error);
  // stream_ keeps the started stream, so later stream_block statements draw their blocks from it.
  return stream_.head();
}

// Depends on state left in stream_ by an earlier stream_head. Each call advances that stream by
// one block, so the count of stream_block statements is limited by the samples it holds.
std::vector<uint8_t> QasmBuilder::streamBlock(QasmArgs& args, const QasmStatement& s) {
  std::vector<uint8_t> body;
  if (!stream_.active()) args.fail("stream_block needs a stream_head first");
  if (!stream_.nextBlock(body)) args.fail("the stream has no samples left for this frame");
  return body;
}

}  // namespace lumora::kit
