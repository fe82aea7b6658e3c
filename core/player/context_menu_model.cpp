/*
 * Builds the context menu's entry table, decides which entries a movie's state and its ContextMenu
 * object leave visible, and filters the custom items a movie offers. reset copies the fixed table
 * into the model. showMovieState then only hides entries and sets enabled flags, so it relies on a
 * freshly reset model. applyBuiltInItems runs only for a loaded movie whose menu is on: it sets
 * whole groups from builtInItems and recomputes the separators between them. acceptCustomItems
 * works apart from the model and trims, cuts and drops the captions a movie offers.
 */
#include "core/player/context_menu_model.h"

#include "base/ascii_text.h"
#include "core/player/player.h"
#include "core/player/player_commands.h"

namespace lumora {

namespace {

// Indexed by ContextMenuEntryIndex, so this order must match that enum. Captions beginning with
// "--" are separators (ContextMenuEntry::separator), and command 0 marks entries that run nothing.
constexpr ContextMenuEntry kEntries[kMenuEntryCount] = {
    {"--edit on--", 0},
    {"Zoom In", kCommandZoomInAtPoint},
    {"Zoom Out", kCommandZoomOut},
    {"100%", kCommandActualSize},
    {"Show All", kCommandShowAll},
    {"--sep0--", 0},
    {"High", kCommandQualityHigh},
    {"Med", kCommandQualityMedium},
    {"Low", kCommandQualityLow},
    {"--sep1--", 0},
    {"Play", kCommandPlay},
    {"Loop", kCommandLoop},
    {"--sep2--", 0},
    {"Rewind", kCommandRewind},
    {"Forward", kCommandForward},
    {"Back", kCommandBack},
    {"Movie Not Loaded...", 0},
    {"--sep3--", 0},
    {"Settings...", kCommandSettings},
    {"--sep3a--", 0},
    {"Print", kCommandPrint},
    {"--sep5--", 0},
    {"About Quorvane Lumora Player 7...", kCommandAboutFromMenu},
};

// The editing menu's items, which custom captions may not copy either.
constexpr const char* kEditingCaptions[] = {"Cut", "Copy", "Paste", "Delete", "Select All",
                                            "Open Link", "Open Link in New Window", "Copy Link"};

// A word longer than the text can never match, so it returns early. Otherwise every start offset
// is tried with a case-blind compare of the same-length slice; for example, "My settings" finds
// "Settings" at offset 3.
bool containsIgnoringCase(const std::string& text, const char* word) {
  std::string w(word);
  if (w.size() > text.size()) return false;
  for (size_t at = 0; at + w.size() <= text.size(); ++at) {
    if (equalsIgnoringCase(text.substr(at, w.size()), w)) return true;
  }
  return false;
}

// Covers bytes 0x00 to 0x20 (controls and blank) and DEL. Bytes of UTF-8 multibyte sequences are
// 0x80 or above, so they are never trimmed.
bool trimmable(char c) { return uint8_t(c) <= 0x20 || uint8_t(c) == 0x7F; }

std::string trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && trimmable(text[first])) ++first;
  while (last > first && trimmable(text[last - 1])) --last;
  // A text made only of trimmable bytes ends with first == last and gives an empty string.
  return text.substr(first, last - first);
}

// Cut to at most `count` characters without splitting a UTF-8 sequence.
std::string firstCharacters(const std::string& text, size_t count) {
  // Each step moves past one lead byte and then any continuation bytes (10xxxxxx), so `seen`
  // counts code points, not bytes. For example, a two-byte "é" counts as one character.
  size_t at = 0, seen = 0;
  while (at < text.size() && seen < count) {
    ++at;
    while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;
    ++seen;
  }
  return text.substr(0, at);
}

}  // namespace

// NotLoaded wins over MenuOff: an unread header or an error status reports not loaded even when
// the menu is off. A frameCount of 0 or 1 gives OneFrame.
MovieMenuState movieMenuState(Player& player, bool showMenu) {
  Movie& movie = player.level0();
  if (!movie.headerRead || movie.status != Movie::kStatusOk) return MovieMenuState::NotLoaded;
  if (!showMenu) return MovieMenuState::MenuOff;
  return movie.frameCount > 1 ? MovieMenuState::ManyFrames : MovieMenuState::OneFrame;
}

void ContextMenuModel::reset() {
  // Also restores the visible, enabled and checked defaults, undoing any hiding from an earlier
  // build.
  for (int i = 0; i < kMenuEntryCount; ++i) entries_[size_t(i)] = kEntries[i];
  // The marker only shows which variant is built.
  entries_[kMenuEditMarker].visible = false;
}

void ContextMenuModel::showMovieState(MovieMenuState state, bool printable, bool settingsAvailable) {
  auto hide = [this](int first, int last) {
    for (int i = first; i <= last; ++i) entries_[size_t(i)].visible = false;
  };
  // Not loaded: the placeholder shows greyed out, and Settings with its trailing separator is
  // hidden. Loaded: the placeholder goes.
  if (state == MovieMenuState::NotLoaded) {
    entries_[kMenuNotLoaded].enabled = false;
    hide(kMenuSettings, kMenuSep3a);
  } else {
    hide(kMenuNotLoaded, kMenuNotLoaded);
  }
  // The playback group, from sep1 through Back, needs more than one frame.
  if (state != MovieMenuState::ManyFrames) hide(kMenuSep1, kMenuBack);
  // Zoom, quality, sep3 and Print go when nothing is loaded or the menu is off. sep5 before About
  // stays for NotLoaded but goes for MenuOff.
  if (state == MovieMenuState::NotLoaded || state == MovieMenuState::MenuOff) {
    hide(kMenuZoomIn, kMenuLow);
    hide(kMenuSep3, kMenuSep3);
    hide(kMenuPrint, kMenuPrint);
  }
  if (state == MovieMenuState::MenuOff) hide(kMenuSep5, kMenuSep5);
  // Enabled flags are set whatever the visibility, so a hidden Print still carries the printable
  // flag.
  entries_[kMenuPrint].enabled = printable;
  entries_[kMenuSettings].enabled = settingsAvailable;
}

void ContextMenuModel::applyBuiltInItems(const BuiltInItems& items, MovieMenuState state) {
  // The early return keeps a movie from revealing entries that showMovieState hid, since set can
  // make entries visible.
  if (state != MovieMenuState::OneFrame && state != MovieMenuState::ManyFrames) return;
  auto set = [this](const std::optional<bool>& flag, int first, int last) {
    // A missing key leaves the group as showMovieState left it; a present key sets every entry in
    // the range to its value.
    if (!flag) return;
    for (int i = first; i <= last; ++i) entries_[size_t(i)].visible = *flag;
  };
  // A missing key counts as false where separators are decided.
  auto on = [](const std::optional<bool>& flag) { return flag.value_or(false); };
  set(items.zoom, kMenuZoomIn, kMenuShowAll);
  set(items.quality, kMenuHigh, kMenuLow);
  // Shows only when both keys are present and true; for example, zoom true with quality missing
  // hides sep0.
  entries_[kMenuSep0].visible = on(items.quality) && on(items.zoom);
  if (state == MovieMenuState::ManyFrames) {
    set(items.play, kMenuPlay, kMenuPlay);
    set(items.loop, kMenuLoop, kMenuLoop);
    set(items.rewind, kMenuRewind, kMenuRewind);
    set(items.forwardBack, kMenuForward, kMenuBack);
    // sep1 needs play or loop on and also zoom or quality on. sep2 shows when any playback key is
    // on.
    entries_[kMenuSep1].visible =
        (on(items.play) || on(items.loop)) && (on(items.zoom) || on(items.quality));
    entries_[kMenuSep2].visible =
        on(items.play) || on(items.loop) || on(items.rewind) || on(items.forwardBack);
  }
  // A present print key sets Print's visibility and shows sep3 above it, even when the key is
  // false.
  if (items.print) {
    entries_[kMenuPrint].visible = *items.print;
    entries_[kMenuSep3].visible = true;
  }
}

bool isHostMenuCaption(const std::string& caption) {
  // Separators are skipped, so "--sep0--" is no host caption, but the placeholder caption still
  // counts.
  for (const ContextMenuEntry& e : kEntries) {
    if (!e.separator() && equalsIgnoringCase(caption, e.caption)) return true;
  }
  for (const char* c : kEditingCaptions) {
    if (equalsIgnoringCase(caption, c)) return true;
  }
  return false;
}

std::vector<CustomMenuItem> acceptCustomItems(const std::vector<CustomMenuItem>& offered) {
  std::vector<CustomMenuItem> accepted;
  // Only the first 15 offered items are examined, so dropped items do not make room for later
  // ones; for example, 20 offered with the third empty yields at most 14.
  const size_t taken = offered.size() < size_t(kMaxCustomMenuItems) ? offered.size()
                                                                    : size_t(kMaxCustomMenuItems);
  for (size_t i = 0; i < taken; ++i) {
    CustomMenuItem item = offered[i];
    // Trimming comes before cutting, so the 100-character limit counts what remains. The later
    // checks all see the cut text.
    item.caption = firstCharacters(trimmed(item.caption), kMaxCustomCaption);
    if (item.caption.empty() || isHostMenuCaption(item.caption)) continue;
    // Case-blind substring checks against the player's name and "Settings"; for example, "My
    // Settings" is dropped.
    if (containsIgnoringCase(item.caption, "Quorvane") ||
        containsIgnoringCase(item.caption, "Lumora Player") ||
        containsIgnoringCase(item.caption, "Settings")) {
      continue;
    }
    bool repeated = false;
    // Compared with the captions already accepted after trimming, so "Save" and " save " collide
    // and the first one wins.
    for (const CustomMenuItem& earlier : accepted) repeated |= equalsIgnoringCase(earlier.caption, item.caption);
    if (repeated) continue;
    // The item keeps its other fields, including source, so a selection maps back to the movie's
    // array index.
    accepted.push_back(item);
  }
  return accepted;
}

}  // namespace lumora
