#include "core/movie/tag_dispatch.h"

#include "core/movie/definition_tags.h"
#include "core/movie/movie.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"

namespace lumora {

namespace {

// Sound tags are played by the stream read-ahead when there is one, and no
// sound starts for frames a goto runs through.
bool skipsSound(const Timeline& t) { return t.seeking || t.streamReadAhead; }

int doControlTag(Timeline& t, int code) {
  Movie& m = *t.movie;
  ControlTagHandler& h = *m.controlHandler;
  switch (code) {
    case T_SHOW_FRAME: ++t.currentFrame; return 0;
    case T_PLACE: case T_PLACE2: return h.place(t, static_cast<TagCode>(code));
    case T_REMOVE: case T_REMOVE2: return h.remove(t, static_cast<TagCode>(code));
    case T_BACKGROUND: m.host->setBackground(m, t.cursor.readColor(false), 1); return 0;
    case T_DO_ACTION: return t.seeking ? 0 : h.doAction(t);
    case T_INIT_ACTION: return h.initAction(t);
    case T_START_SOUND: return skipsSound(t) ? 0 : h.startSound(t);
    case T_STREAM_HEAD: case T_STREAM_HEAD2: return h.streamHead(t, static_cast<TagCode>(code));
    case T_STREAM_BLOCK: return skipsSound(t) ? 0 : h.streamBlock(t);
    case T_FRAME_LABEL:
      t.labelPosition = t.cursor.position;
      return h.frameLabel(t);
    case T_VIDEO_FRAME: return h.videoFrame(t);
    case T_TAB_INDEX: return h.tabIndex(t);
    default: return 0;  // read over
  }
}

}  // namespace

int doTag(Timeline& t) {
  if (t.ended) return kDoTagEnded;
  Movie* m = t.movie;
  if (!m || !m->buffer || !m->headerRead) return kDoTagWaiting;
  if (m->importWaiting) return kDoTagWaiting;
  // An empty tag list (the placeholder of a clip whose movie is on its way)
  // has ended before its first tag.
  if (t.listLength <= 0) return kDoTagEnded;

  StreamCursor& c = t.cursor;
  // Once the source has ended, the end of what arrived is the end of the list.
  if (&t == m && m->listEndsAt(c.position)) {
    t.ended = true;
    return kDoTagEnded;
  }
  TagHeaderInfo info;
  const int code = readTagHeader(c, m->bytesPresent, &info);
  if (code == kTagIncomplete) {
    if (!m->dataEnded()) return kDoTagWaiting;
    t.ended = true;
    return kDoTagEnded;
  }
  if (code == kTagCorrupt) {
    m->requestQuit(info.start, describeTagHeaderFault(info));
    return kDoTagCorrupt;
  }

  int result;
  if (isDefinitionTag(code)) {
    result = doDefinitionTag(t, code);
  } else {
    // An import source's own timeline only defines characters, unless it
    // was loaded as data; its sprites play like any other once placed.
    const bool controlsRun = &t != m || !m->isImportSource || m->loadedAsRawData;
    result = controlsRun ? doControlTag(t, code) : 0;
  }
  c.position = c.tagEnd;
  c.align();
  return result < 0 ? kDoTagCorrupt : kDoTagDone;
}

}  // namespace lumora
