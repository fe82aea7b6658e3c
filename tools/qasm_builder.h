/*
 * Turns .qasm statements into tag bodies and tag lists. Each statement handler reads its arguments
 * through QasmArgs and writes one tag body with the writer headers; kTagHandlers pairs a tag code
 * with its handler. Handlers reach nested blocks through source_, using the block range their
 * statement carries. The text handlers read and update fonts_, and the stream_block handlers use
 * stream_. Timeline collects the bytes and frame count of one tag list while its statements are
 * handled one at a time.
 */
#pragma once
// The assembler's statement layer: one handler per statement, each turning
// its arguments into a tag body with the writers. Handlers throw QasmFailure
// on bad input; the entry points in qasm_assembler.h catch it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/font_writer.h"
#include "format/geometry_writer.h"
#include "tools/movie_writer.h"
#include "tools/qasm_source.h"
#include "tools/shape_writer.h"
#include "tools/button_writer.h"
#include "tools/sound_writer.h"

namespace lumora::kit {

// One instance holds a whole source text; its handler members share the builder's state, so
// handlers that depend on earlier definitions see those definitions in source order.
class QasmBuilder {
 public:
  QasmBuilder(std::string_view text, std::string file);

  std::vector<uint8_t> buildMovie();
  std::vector<uint8_t> buildTags(int version);

 private:
  // Running state of one tag list: the tag bytes written so far, the frames counted, and a flag
  // matching the noend statement the disassembler prints when a list has no closing T_END.
  struct Timeline {
    std::vector<uint8_t> tags;
    int frames = 0;
    bool noEnd = false;
  };
  using Handler = std::vector<uint8_t> (QasmBuilder::*)(QasmArgs&, const QasmStatement&);
  struct TagHandler {
    int code;
    Handler handler;
  };
  // Dispatch table from tag code to handler. Several codes may share one member, which then tells
  // them apart by statement name.
  static const TagHandler kTagHandlers[];

  bool headerStatement(QasmArgs& args);
  void timelineStatements(const std::vector<QasmStatement>& statements, Timeline& timeline);
  void timelineStatement(const QasmStatement& statement, Timeline& timeline);
  void finishTimeline(Timeline& timeline);

  // Shared argument forms.
  uint16_t u16(QasmArgs& args, const char* what);
  // Gives nullopt when the key is absent, so callers pick their own default, as the button records
  // do with value_or(0).
  std::optional<uint16_t> u16Option(QasmArgs& args, const char* key);
  // The prefix selects a second set of matrix keys; morph fills read their end matrix with prefix
  // "end".
  std::optional<EncodedMatrix> matrixOptions(QasmArgs& args, const std::string& prefix = "");
  // withAlpha is true for button2 records and false for button_cxform, so the two accept different
  // component counts.
  std::optional<ColorTransform> cxformOptions(QasmArgs& args, bool withAlpha);
  // line is used only to place the error message, since color text can come from inside a list
  // option rather than from its own token.
  Rgba color(const std::string& text, int line, bool withAlpha);
  // Takes the statement itself rather than its arguments, because the actions live in its nested
  // block.
  std::vector<uint8_t> actionBlock(const QasmStatement& statement);
  std::string resolvePath(const std::string& path) const;

  // Timeline tags.
  std::vector<uint8_t> showFrame(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> endTag(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> background(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> frameLabel(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> place(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> place2(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> remove(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> remove2(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> sprite(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> doAction(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> initAction(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> exportTag(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> importTag(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> scriptLimits(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> tabIndex(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> freeCharacter(QasmArgs& args, const QasmStatement& s);

  // Shapes (qasm_shapes.cpp).
  std::vector<uint8_t> shape(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> morph(QasmArgs& args, const QasmStatement& s);
  FillStyle fillStyle(QasmArgs& args, bool alpha);
  MorphFillStyle morphFillStyle(QasmArgs& args);
  bool shapeRecord(QasmArgs& args, const QasmStatement& s, bool alpha, std::vector<ShapeRecord>& out);
  StyleArrays styleBlock(const QasmStatement& s, bool alpha);

  // Buttons (qasm_buttons.cpp).
  std::vector<uint8_t> button(QasmArgs& args, const QasmStatement& s);
  // Forwards to button, which checks the statement name to choose the button2 form.
  std::vector<uint8_t> button2(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> buttonSound(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> buttonCxform(QasmArgs& args, const QasmStatement& s);

  // Sounds (qasm_sounds.cpp).
  std::vector<uint8_t> sound(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> startSound(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> streamHead(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> streamBlock(QasmArgs& args, const QasmStatement& s);
  SoundInfo soundInfoOptions(QasmArgs& args);

  // Bitmaps (qasm_bitmaps.cpp).
  std::vector<uint8_t> lossless(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> lossless2(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> jpegTables(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> jpegBits(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> jpeg2(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> jpeg3(QasmArgs& args, const QasmStatement& s);
  // Shared by lossless and lossless2; withAlpha picks the variant.
  std::vector<uint8_t> losslessBody(QasmArgs& args, bool withAlpha);

  // Text (qasm_text_tags.cpp).
  std::vector<uint8_t> font(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> fontInfo(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> staticText(QasmArgs& args, const QasmStatement& s);
  std::vector<uint8_t> editText(QasmArgs& args, const QasmStatement& s);

  // Every block-walking handler calls source_.statements(blockBegin, blockEnd) to get its nested
  // statements.
  QasmSource source_;
  // Fonts defined so far, for laying out text and completing font infos.
  std::map<uint16_t, KitFont> fonts_;
  std::string file_;
  MovieHeader header_;
  bool headerFrameCount_ = false;
  // The stream whose blocks the stream_block statements write, one per frame.
  StreamWriter stream_;
};

}  // namespace lumora::kit
