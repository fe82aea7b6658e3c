/*
 * Assembles qasm source into a movie file or a bare tag list. buildMovie first reads leading
 * header statements into header_, then hands the rest to timelineStatement. That function strips a
 * leading long, handles the noend, bytes and raw directives, and otherwise picks a handler from
 * kTagHandlers by lower-cased tag name. Each handler reads its arguments and returns only a tag
 * body, and appendTag adds the header. Sprite and clip-action blocks run through the same
 * statement code, and QasmFailure exceptions are turned into AsmError by assembleMovie and
 * assembleTags.
 */
#include "tools/qasm_builder.h"

#include <cmath>

#include "base/ascii_text.h"
#include "format/tag_codes.h"
#include "tools/place_writer.h"
#include "tools/qasm_assembler.h"
#include "format/tag_writer.h"

namespace lumora::kit {

namespace {

// Statement names are the tag names in lower case without "T_".
std::string statementName(int code) {
  // Adding 2 to the name pointer skips its first two characters, so T_DO_ACTION becomes
  // "do_action".
  return asciiLowered(tagName(code) + 2);
}

struct EventName {
  const char* name;
  uint32_t bit;
};

// These are the names accepted after "on" in clip-action blocks, each mapped to its event bit; a
// token that matches no name is parsed as a number instead.
constexpr EventName kClipEvents[] = {
    {"load", 0x1},          {"enterFrame", 0x2},     {"unload", 0x4},
    {"mouseMove", 0x8},     {"mouseDown", 0x10},     {"mouseUp", 0x20},
    {"keyDown", 0x40},      {"keyUp", 0x80},         {"data", 0x100},
    {"initialize", 0x200},  {"press", 0x400},        {"release", 0x800},
    {"releaseOutside", 0x1000}, {"rollOver", 0x2000}, {"rollOut", 0x4000},
    {"dragOver", 0x8000},   {"dragOut", 0x10000},    {"keyPress", 0x20000},
    {"construct", 0x40000},
};

// Lists the tags whose statement may carry a { } block; timelineStatement rejects a block given to
// any other tag.
bool takesBlock(int code) {
  switch (code) {
    case T_SHAPE: case T_SHAPE2: case T_SHAPE3: case T_MORPH: case T_PLACE2: case T_SPRITE:
    case T_DO_ACTION: case T_INIT_ACTION: case T_BUTTON: case T_BUTTON2: case T_BUTTON_SOUND:
    case T_BUTTON_CXFORM: case T_TEXT: case T_TEXT2:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Dispatch table searched in order by statement name; some codes share a handler, such as the
// three shape forms and both font forms.
const QasmBuilder::TagHandler QasmBuilder::kTagHandlers[] = {
    {T_END, &QasmBuilder::endTag},
    {T_SHOW_FRAME, &QasmBuilder::showFrame},
    {T_SHAPE, &QasmBuilder::shape},
    {T_FREE_CHARACTER, &QasmBuilder::freeCharacter},
    {T_PLACE, &QasmBuilder::place},
    {T_REMOVE, &QasmBuilder::remove},
    {T_JPEG_BITS, &QasmBuilder::jpegBits},
    {T_BUTTON, &QasmBuilder::button},
    {T_JPEG_TABLES, &QasmBuilder::jpegTables},
    {T_BACKGROUND, &QasmBuilder::background},
    {T_DO_ACTION, &QasmBuilder::doAction},
    {T_BUTTON_SOUND, &QasmBuilder::buttonSound},
    {T_LOSSLESS, &QasmBuilder::lossless},
    {T_JPEG2, &QasmBuilder::jpeg2},
    {T_SHAPE2, &QasmBuilder::shape},
    {T_BUTTON_CXFORM, &QasmBuilder::buttonCxform},
    {T_PLACE2, &QasmBuilder::place2},
    {T_REMOVE2, &QasmBuilder::remove2},
    {T_SHAPE3, &QasmBuilder::shape},
    {T_BUTTON2, &QasmBuilder::button2},
    {T_JPEG3, &QasmBuilder::jpeg3},
    {T_LOSSLESS2, &QasmBuilder::lossless2},
    {T_SPRITE, &QasmBuilder::sprite},
    {T_FRAME_LABEL, &QasmBuilder::frameLabel},
    {T_MORPH, &QasmBuilder::morph},
    {T_EXPORT, &QasmBuilder::exportTag},
    {T_IMPORT, &QasmBuilder::importTag},
    {T_INIT_ACTION, &QasmBuilder::initAction},
    {T_SCRIPT_LIMITS, &QasmBuilder::scriptLimits},
    {T_SOUND, &QasmBuilder::sound},
    {T_START_SOUND, &QasmBuilder::startSound},
    {T_STREAM_HEAD, &QasmBuilder::streamHead},
    {T_STREAM_HEAD2, &QasmBuilder::streamHead},
    {T_STREAM_BLOCK, &QasmBuilder::streamBlock},
    {T_TAB_INDEX, &QasmBuilder::tabIndex},
    {T_FONT, &QasmBuilder::font},
    {T_FONT2, &QasmBuilder::font},
    {T_FONT_INFO, &QasmBuilder::fontInfo},
    {T_FONT_INFO2, &QasmBuilder::fontInfo},
    {T_TEXT, &QasmBuilder::staticText},
    {T_TEXT2, &QasmBuilder::staticText},
    {T_EDIT_TEXT, &QasmBuilder::editText},
};

QasmBuilder::QasmBuilder(std::string_view text, std::string file)
    : source_(text, 1), file_(std::move(file)) {}

// Header statements are taken only while they lead the file; the first statement that has a block
// or is not a header ends that section.
std::vector<uint8_t> QasmBuilder::buildMovie() {
  std::vector<QasmStatement> statements = source_.statements(0, source_.lineCount());
  size_t first = 0;
  for (; first < statements.size(); ++first) {
    QasmArgs args(statements[first]);
    if (statements[first].hasBlock || !headerStatement(args)) break;
  }
  Timeline main;
  timelineStatements({statements.begin() + first, statements.end()}, main);
  finishTimeline(main);
  // This check runs before the frame count is set, because the counted frames are narrowed to 16
  // bits.
  if (main.frames > 0xFFFF) throw QasmFailure{0, "more than 65535 frames"};
  // An explicit framecount statement overrides the number of show_frame tags counted.
  if (!headerFrameCount_) header_.frameCount = static_cast<uint16_t>(main.frames);
  std::vector<uint8_t> movie = writeMovie(header_, main.tags);
  if (movie.empty()) throw QasmFailure{0, "compression failed"};
  return movie;
}

// The version is set because action assembly and the place2 event widths read header_.version;
// finishTimeline is not called, so no T_END is added.
std::vector<uint8_t> QasmBuilder::buildTags(int version) {
  header_.version = version;
  Timeline timeline;
  timelineStatements(source_.statements(0, source_.lineCount()), timeline);
  return timeline.tags;
}

bool QasmBuilder::headerStatement(QasmArgs& args) {
  const std::string& name = args.name();
  int line = args.line();
  if (name == "version") {
    header_.version = static_cast<int>(parseInteger(args.next("version"), line, 0, 255));
  } else if (name == "size") {
    // Sizes are given in pixels and stored as twips (×20): 550 becomes 11000, and the upper bound
    // keeps the product within 2^30.
    int32_t w = static_cast<int32_t>(parseInteger(args.next("width"), line, 0, (1 << 30) / 20));
    int32_t h = static_cast<int32_t>(parseInteger(args.next("height"), line, 0, (1 << 30) / 20));
    header_.frame = Rect{0, w * 20, 0, h * 20};
  } else if (name == "rect") {
    Rect r;
    r.xmin = parseTwips(args.next("xmin").value, line);
    r.xmax = parseTwips(args.next("xmax").value, line);
    r.ymin = parseTwips(args.next("ymin").value, line);
    r.ymax = parseTwips(args.next("ymax").value, line);
    header_.frame = r;
  } else if (name == "rate") {
    // 8.8 fixed point: parse as 16.16 and keep the top byte of the fraction.
    double scaled = std::round(parseFixed(args.next("frame rate").value, line) / 256.0);
    // The negated test also rejects NaN. Example: 12.5 is 819200 in 16.16, and dividing by 256
    // gives 3200 (0x0C80).
    if (!(scaled >= 0 && scaled <= 65535)) args.fail("frame rate out of range 0..255.99");
    header_.rate = static_cast<uint16_t>(scaled);
  } else if (name == "compress") {
    header_.compressed = true;
  } else if (name == "framecount") {
    header_.frameCount = u16(args, "frame count");
    headerFrameCount_ = true;
  } else if (name == "filelength") {
    // writeMovie stores this value instead of the length it computes.
    header_.fileLength = static_cast<uint32_t>(parseInteger(args.next("length"), line, 0, 0xFFFFFFFF));
  } else {
    return false;
  }
  // Reached only for recognized header statements, after all their arguments have been read.
  args.finish();
  return true;
}

void QasmBuilder::timelineStatements(const std::vector<QasmStatement>& statements, Timeline& timeline) {
  for (const QasmStatement& s : statements) timelineStatement(s, timeline);
}

void QasmBuilder::timelineStatement(const QasmStatement& statement, Timeline& timeline) {
  // The statement is copied so that a leading long token can be removed without changing the
  // caller's statement.
  QasmStatement s = statement;
  bool forceLong = false;
  // long is removed only when it is a bare token followed by more tokens, so a statement that is
  // only long is handled as an unknown statement named long.
  if (s.tokens.size() > 1 && s.tokens[0].key.empty() && s.tokens[0].value == "long") {
    forceLong = true;
    s.tokens.erase(s.tokens.begin());
  }
  QasmArgs args(s);
  const std::string& name = args.name();
  if (name == "noend") {
    args.finish();
    timeline.noEnd = true;
    return;
  }
  // bytes inserts hex verbatim with no tag header, so long has nothing to apply to, and these
  // bytes never count as frames.
  if (name == "bytes") {
    if (forceLong) args.fail("\"long\" needs a tag");
    std::string hex;
    while (args.hasNext()) hex += args.next("bytes").value;
    // Block text is appended after the inline hex, so a statement can use both.
    if (s.hasBlock) hex += source_.text(s.blockBegin, s.blockEnd);
    args.finish();
    std::vector<uint8_t> bytes = parseHex(hex, s.line);
    timeline.tags.insert(timeline.tags.end(), bytes.begin(), bytes.end());
    return;
  }
  if (name == "raw") {
    const QasmToken& codeToken = args.next("tag code");
    // A known tag name is tried first; otherwise the token must be a number in 0..1023.
    int code = tagCodeByName(codeToken.value.c_str());
    if (code < 0) code = static_cast<int>(parseInteger(codeToken, s.line, 0, 1023));
    std::string hex;
    while (args.hasNext()) hex += args.next("bytes").value;
    if (s.hasBlock) hex += source_.text(s.blockBegin, s.blockEnd);
    args.finish();
    appendTag(timeline.tags, code, parseHex(hex, s.line), forceLong);
    // A raw show-frame tag still counts toward the frame count, just as the handled form does.
    if (code == T_SHOW_FRAME) ++timeline.frames;
    return;
  }
  for (const TagHandler& h : kTagHandlers) {
    if (statementName(h.code) != name) continue;
    if (s.hasBlock && !takesBlock(h.code)) args.fail(name + " takes no block");
    // The handler reads its own arguments and finish runs after it; the tag header is added here,
    // so handlers return bodies only.
    std::vector<uint8_t> body = (this->*h.handler)(args, s);
    args.finish();
    appendTag(timeline.tags, h.code, body, forceLong);
    if (h.code == T_SHOW_FRAME) ++timeline.frames;
    return;
  }
  // A header name that reaches this point came after a tag or a block, so it gets a specific error
  // instead of "unknown".
  static const char* const kHeaderNames[] = {"version", "size", "rect", "rate", "compress",
                                             "framecount", "filelength"};
  for (const char* header : kHeaderNames)
    if (name == header) args.fail("header statement " + name + " must come before the first tag");
  args.fail("unknown statement \"" + name + "\"");
}

void QasmBuilder::finishTimeline(Timeline& timeline) {
  // noend leaves out the closing T_END; sprites go through this function too, so it applies inside
  // their blocks as well.
  if (!timeline.noEnd) appendTagHeader(timeline.tags, T_END, 0);
}

uint16_t QasmBuilder::u16(QasmArgs& args, const char* what) {
  return static_cast<uint16_t>(parseInteger(args.next(what), args.line(), 0, 0xFFFF));
}

std::optional<uint16_t> QasmBuilder::u16Option(QasmArgs& args, const char* key) {
  std::optional<QasmToken> t = args.option(key);
  if (!t) return std::nullopt;
  return static_cast<uint16_t>(parseInteger(*t, args.line(), 0, 0xFFFF));
}

// Returns nullopt only when none of the three options is given; scale and rotate also set their
// has-flags so the encoder writes those fields.
std::optional<EncodedMatrix> QasmBuilder::matrixOptions(QasmArgs& args, const std::string& prefix) {
  std::optional<QasmToken> translate = args.option((prefix + "translate").c_str());
  std::optional<QasmToken> scale = args.option((prefix + "scale").c_str());
  std::optional<QasmToken> rotate = args.option((prefix + "rotate").c_str());
  if (!translate && !scale && !rotate) return std::nullopt;
  auto pair = [&](const QasmToken& t) {
    std::vector<std::string> parts = splitList(t.value);
    if (parts.size() != 2) args.fail(t.key + " needs two values: " + t.key + "=X,Y");
    return parts;
  };
  EncodedMatrix m;
  if (translate) {
    std::vector<std::string> p = pair(*translate);
    // Translation is parsed as twips, while scale and rotate values below are parsed as
    // fixed-point numbers.
    m.m.tx = parseTwips(p[0], args.line());
    m.m.ty = parseTwips(p[1], args.line());
  }
  if (scale) {
    std::vector<std::string> p = pair(*scale);
    m.hasScale = true;
    m.m.a = parseFixed(p[0], args.line());
    m.m.d = parseFixed(p[1], args.line());
  }
  if (rotate) {
    std::vector<std::string> p = pair(*rotate);
    m.hasRotate = true;
    m.m.b = parseFixed(p[0], args.line());
    m.m.c = parseFixed(p[1], args.line());
  }
  return m;
}

std::optional<ColorTransform> QasmBuilder::cxformOptions(QasmArgs& args, bool withAlpha) {
  std::optional<QasmToken> mul = args.option("mul");
  std::optional<QasmToken> add = args.option("add");
  // A bare cxform flag gives a transform with neither the multiply flag nor the add flag set.
  bool bare = args.flag("cxform");
  if (!mul && !add && !bare) return std::nullopt;
  ColorTransform cx;
  auto terms = [&](const QasmToken& t, int16_t* r, int16_t* g, int16_t* b, int16_t* a) {
    std::vector<std::string> parts = splitList(t.value);
    size_t want = withAlpha ? 4 : 3;
    if (parts.size() != want)
      args.fail(t.key + (withAlpha ? " needs four terms: R,G,B,A" : " needs three terms: R,G,B"));
    int16_t* fields[4] = {r, g, b, a};
    // Each term is limited to -16384..16383; the alpha term is read only when withAlpha is set.
    for (size_t i = 0; i < want; ++i)
      *fields[i] = static_cast<int16_t>(parseInteger(QasmToken{"", parts[i], false}, args.line(), -16384, 16383));
  };
  if (mul) {
    cx.flags |= ColorTransform::kHasMultiply;
    terms(*mul, &cx.redMul, &cx.greenMul, &cx.blueMul, &cx.alphaMul);
  }
  if (add) {
    cx.flags |= ColorTransform::kHasAdd;
    terms(*add, &cx.redAdd, &cx.greenAdd, &cx.blueAdd, &cx.alphaAdd);
  }
  return cx;
}

Rgba QasmBuilder::color(const std::string& text, int line, bool withAlpha) {
  Rgba c = parseColor(text, line);
  // A tag that stores RGB only accepts colors whose alpha is exactly 255.
  if (!withAlpha && c.alpha != 255) throw QasmFailure{line, "color " + text + " has alpha, which this tag cannot store"};
  return c;
}

std::vector<uint8_t> QasmBuilder::actionBlock(const QasmStatement& s) {
  if (!s.hasBlock) throw QasmFailure{s.line, "needs an action block: { ... }"};
  std::vector<uint8_t> out;
  AsmError error;
  std::string text = source_.text(s.blockBegin, s.blockEnd);
  // The block's first line number is passed so that action errors point at source lines; the
  // actions are assembled for header_.version.
  if (!assembleActions(text, file_, source_.lineNumber(s.blockBegin), header_.version, out, error))
    throw QasmFailure{error.line, error.reason};
  return out;
}

std::string QasmBuilder::resolvePath(const std::string& path) const {
  // Absolute paths are kept as they are. A relative path is joined to the source file's folder, so
  // dir/a.qasm with img.png gives dir/img.png; a source name with no slash leaves the path
  // unchanged.
  if (!path.empty() && path.front() == '/') return path;
  size_t slash = file_.rfind('/');
  return slash == std::string::npos ? path : file_.substr(0, slash + 1) + path;
}

// Both tags have empty bodies; appendTag writes their headers.
std::vector<uint8_t> QasmBuilder::showFrame(QasmArgs&, const QasmStatement&) { return {}; }
std::vector<uint8_t> QasmBuilder::endTag(QasmArgs&, const QasmStatement&) { return {}; }

std::vector<uint8_t> QasmBuilder::background(QasmArgs& args, const QasmStatement&) {
  BitWriter w;
  writeColor(w, color(args.next("color").value, args.line(), false), false);
  return w.take();
}

std::vector<uint8_t> QasmBuilder::frameLabel(QasmArgs& args, const QasmStatement&) {
  BitWriter w;
  w.string(args.next("label").value);
  return w.take();
}

std::vector<uint8_t> QasmBuilder::place(QasmArgs& args, const QasmStatement&) {
  uint16_t id = u16(args, "character id");
  uint16_t depth = u16(args, "depth");
  // When no matrix option is given, a default EncodedMatrix is written, because this tag always
  // stores a matrix.
  EncodedMatrix matrix = matrixOptions(args).value_or(EncodedMatrix{});
  return writePlace(id, depth, matrix, cxformOptions(args, false));
}

std::vector<uint8_t> QasmBuilder::place2(QasmArgs& args, const QasmStatement& s) {
  PlaceRecord p;
  p.depth = u16(args, "depth");
  p.move = args.flag("move");
  p.characterId = u16Option(args, "id");
  p.matrix = matrixOptions(args);
  // The matrix flag forces an empty matrix field when no matrix option was given.
  if (args.flag("matrix") && !p.matrix) p.matrix = EncodedMatrix{};
  p.colorTransform = cxformOptions(args, true);
  p.ratio = u16Option(args, "ratio");
  if (std::optional<QasmToken> name = args.option("name")) p.name = name->value;
  p.clipDepth = u16Option(args, "clipdepth");
  if (s.hasBlock) {
    p.clipActions.emplace();
    // Each statement in the block must be "on EVENT..." with its own action block, and the events
    // listed on it are ORed together.
    for (const QasmStatement& e : source_.statements(s.blockBegin, s.blockEnd)) {
      QasmArgs event(e);
      if (event.name() != "on") event.fail("expected \"on EVENT... {\" in clip actions");
      ClipEventRecord record;
      while (event.hasNext()) {
        const QasmToken& t = event.next("event");
        uint32_t bit = 0;
        for (const EventName& n : kClipEvents)
          if (t.value == n.name) bit = n.bit;
        // A token that is not an event name must be a nonzero number, so unknown names and 0 both
        // fail here.
        if (!bit) bit = static_cast<uint32_t>(parseInteger(t, e.line, 1, 0xFFFFFFFF));
        record.events |= bit;
      }
      if (std::optional<QasmToken> key = event.option("key")) {
        // key= needs keyPress because writeClipActions writes the key code only for records that
        // have that event.
        if (!(record.events & kEventKeyPress)) event.fail("key= needs the keyPress event");
        record.keyCode = static_cast<uint8_t>(parseInteger(*key, e.line, 0, 255));
      }
      event.finish();
      record.actions = actionBlock(e);
      p.clipActions->push_back(std::move(record));
    }
  }
  std::vector<uint8_t> body;
  std::string error;
  // writePlace2 checks that the event bits fit the version's flag width and reports any failure
  // through error.
  if (!writePlace2(p, header_.version, body, error)) args.fail(error);
  return body;
}

std::vector<uint8_t> QasmBuilder::remove(QasmArgs& args, const QasmStatement&) {
  uint16_t id = u16(args, "character id");
  return writeRemove(id, u16(args, "depth"));
}

std::vector<uint8_t> QasmBuilder::remove2(QasmArgs& args, const QasmStatement&) {
  return writeRemove2(u16(args, "depth"));
}

std::vector<uint8_t> QasmBuilder::sprite(QasmArgs& args, const QasmStatement& s) {
  uint16_t id = u16(args, "sprite id");
  // framecount= overrides the number of frames counted inside the sprite.
  std::optional<uint16_t> frameCount = u16Option(args, "framecount");
  Timeline timeline;
  // A sprite without a block still gets its T_END from finishTimeline.
  if (s.hasBlock) timelineStatements(source_.statements(s.blockBegin, s.blockEnd), timeline);
  finishTimeline(timeline);
  if (timeline.frames > 0xFFFF) args.fail("more than 65535 frames in the sprite");
  BitWriter w;
  w.u16(id);
  w.u16(frameCount.value_or(static_cast<uint16_t>(timeline.frames)));
  w.bytes(timeline.tags);
  return w.take();
}

std::vector<uint8_t> QasmBuilder::doAction(QasmArgs&, const QasmStatement& s) {
  return actionBlock(s);
}

std::vector<uint8_t> QasmBuilder::initAction(QasmArgs& args, const QasmStatement& s) {
  BitWriter w;
  w.u16(u16(args, "sprite id"));
  w.bytes(actionBlock(s));
  return w.take();
}

std::vector<uint8_t> QasmBuilder::exportTag(QasmArgs& args, const QasmStatement&) {
  BitWriter entries;
  uint16_t count = 0;
  while (args.hasNext()) {
    entries.u16(u16(args, "character id"));
    entries.string(args.next("export name").value);
    // count wraps to 0 on the 65536th entry, which is how the limit is detected.
    if (++count == 0) args.fail("more than 65535 exports");
  }
  BitWriter w;
  w.u16(count);
  w.bytes(entries.take());
  return w.take();
}

std::vector<uint8_t> QasmBuilder::importTag(QasmArgs& args, const QasmStatement&) {
  BitWriter w;
  w.string(args.next("url").value);
  BitWriter entries;
  uint16_t count = 0;
  while (args.hasNext()) {
    entries.u16(u16(args, "character id"));
    entries.string(args.next("export name").value);
    if (++count == 0) args.fail("more than 65535 imports");
  }
  // The url comes before the count, so entries are buffered separately and written after the
  // count.
  w.u16(count);
  w.bytes(entries.take());
  return w.take();
}

std::vector<uint8_t> QasmBuilder::scriptLimits(QasmArgs& args, const QasmStatement&) {
  BitWriter w;
  w.u16(u16(args, "recursion depth"));
  w.u16(u16(args, "time-out"));
  return w.take();
}

std::vector<uint8_t> QasmBuilder::tabIndex(QasmArgs& args, const QasmStatement&) {
  BitWriter w;
  w.u16(u16(args, "depth"));
  w.u16(u16(args, "tab index"));
  return w.take();
}

std::vector<uint8_t> QasmBuilder::freeCharacter(QasmArgs& args, const QasmStatement&) {
  BitWriter w;
  w.u16(u16(args, "character id"));
  return w.take();
}

bool assembleMovie(std::string_view text, const std::string& file, std::vector<uint8_t>& movie,
                   AsmError& error) {
  // Each call builds a fresh QasmBuilder, so no header or path state carries over between
  // assemblies.
  try {
    movie = QasmBuilder(text, file).buildMovie();
    return true;
  } catch (const QasmFailure& failure) {
    error = AsmError{file, failure.line, failure.reason};
    return false;
  }
}

bool assembleTags(std::string_view text, const std::string& file, int version,
                  std::vector<uint8_t>& tags, AsmError& error) {
  try {
    tags = QasmBuilder(text, file).buildTags(version);
    return true;
  } catch (const QasmFailure& failure) {
    error = AsmError{file, failure.line, failure.reason};
    return false;
  }
}

}  // namespace lumora::kit
