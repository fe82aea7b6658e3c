/*
 * Finds the instances that hear key presses and the ones that can take keyboard focus, and picks
 * where Tab and the arrow keys move the focus. collectListeners and FocusNavigation::walk both
 * recurse down from the stage root. They descend into sprites, loaded movies and level roots but
 * never into buttons. nextInTabOrder and nextInDirection each call collect first, which resets
 * tabIndexes_ and sets it again, so the flag read afterwards belongs to that walk. Both read the
 * current focus and its cached bounds from PlayerInput. handleKey hands the chosen instance back
 * to PlayerInput::focusInstance, or drives trackButton for Enter and space.
 */
#include "core/input/focus_navigation.h"

#include <algorithm>

#include "core/movie/button_character.h"
#include "core/input/button_tracking.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance.h"
#include "core/stage/instance_object.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "core/input/player_input.h"
#include "base/rect.h"
#include "core/stage/timeline_control.h"

namespace lumora {

namespace {

bool isButton(const Instance& i) { return i.character && i.character->kind == CharacterKind::Button; }

// Level roots count as clips here so the walks descend into them; callers that must not list a
// level as a listener or focus target exclude it by kind.
bool isClip(const Instance& i) {
  if (!i.character) return false;
  CharacterKind kind = i.character->kind;
  return kind == CharacterKind::Sprite || kind == CharacterKind::LoadedMovie ||
         kind == CharacterKind::LevelRoot;
}

// Combines the bounds of shapes, static text, edit text and both ends of a morph, mapped through
// m, with those of each visible child. Each child is mapped by its own matrix concatenated onto m.
// Edit text uses the instance's bounds rather than the character's, and other kinds add only their
// children.
Rect contentBounds(const Instance& i, const Matrix& m) {
  Rect r = emptyRect();
  if (const Character* c = i.character) {
    switch (c->kind) {
      case CharacterKind::Shape:
      case CharacterKind::StaticText: r = transformBounds(m, c->bounds); break;
      case CharacterKind::EditText: r = transformBounds(m, i.bounds); break;
      case CharacterKind::Morph: r = transformBounds(m, unionRect(c->bounds, c->morphEndBounds)); break;
      default: break;
    }
  }
  for (const Instance* child = i.firstChild; child; child = child->next) {
    if (child->visible) r = unionRect(r, contentBounds(*child, concatenate(child->matrix, m)));
  }
  return r;
}

bool hasKeyConditions(const Instance& button) {
  // A button listens for keys when any of its action records has a nonzero key in its conditions.
  for (const ButtonActions& a : readButtonActions(*button.character)) {
    if (conditionKey(a.conditions)) return true;
  }
  return false;
}

// Buttons are leaves: they are listed when they have key conditions and never descended into. A
// clip with a timeline whose clip actions include keyPress is listed before its own children, so
// the output is parent first, in display order. Level roots are searched but never listed.
void collectListeners(Instance& parent, std::vector<Instance*>& out) {
  for (Instance* child = parent.firstChild; child; child = child->next) {
    if (isButton(*child)) {
      if (hasKeyConditions(*child)) out.push_back(child);
    } else if (isClip(*child)) {
      if (child->timeline && child->character->kind != CharacterKind::LevelRoot &&
          (clipActionEvents(*child->timeline) & kClipEventKeyPress)) {
        out.push_back(child);
      }
      collectListeners(*child, out);
    }
  }
}

// Closed ranges, so touching ends count: [0,10] and [10,20] overlap.
bool rangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return a0 <= b1 && b0 <= a1; }

}  // namespace

Rect deviceBounds(Player& player, const Instance& instance) {
  return contentBounds(instance, concatenate(matrixToStage(instance), player.viewMatrix()));
}

std::vector<Instance*> collectKeyListeners(Player& player) {
  std::vector<Instance*> out;
  collectListeners(player.displayList().stageRoot(), out);
  return out;
}

bool queueKeyPress(Player& player, Instance& listener, int32_t keyCode) {
  // Buttons run their key conditions with no transition bits. Clips get the keyPress clip event
  // only for codes 1..255, since the code is passed as a byte.
  if (isButton(listener)) return queueConditionActions(player, listener, 0, keyCode);
  if (!listener.timeline || keyCode <= 0 || keyCode > 255) return false;
  return dispatchEvent(*listener.timeline, kClipEventKeyPress, uint8_t(keyCode));
}

bool FocusNavigation::focusable(const Instance& i) const {
  // -1 stands for no script object, and a tabEnabled of 0 vetoes everything. Otherwise buttons are
  // always focusable, and edit text asks the text field service. Clips other than level roots need
  // to be button-like, have tabEnabled 1 or carry a tab index.
  const int tabEnabled = i.object ? i.object->tabEnabled() : -1;
  if (tabEnabled == 0) return false;
  if (isButton(i)) return true;
  if (i.character && i.character->kind == CharacterKind::EditText) return player_.textFields().focusable(i);
  if (!isClip(i) || i.character->kind == CharacterKind::LevelRoot) return false;
  return isButtonLike(i) || tabEnabled == 1 || i.tabIndex >= 0;
}

// Buttons keep their children out of the walk; clips show theirs unless
// their tabChildren says otherwise.
void FocusNavigation::walk(Instance& parent, std::vector<Instance*>& out) {
  for (Instance* child = parent.firstChild; child; child = child->next) {
    // The first child met with a tab index switches the walk to tab-index mode and drops
    // everything gathered so far. From then on only instances with a tab index are added, and that
    // child itself is added if focusable.
    if (child->tabIndex >= 0 && !tabIndexes_) {
      tabIndexes_ = true;
      out.clear();
    }
    // An invisible instance hides its whole subtree from the walk.
    if (!child->visible) continue;
    if (focusable(*child) && (!tabIndexes_ || child->tabIndex >= 0)) out.push_back(child);
    // A clip without a script object always shows its children.
    if (isClip(*child) && (!child->object || child->object->tabChildren())) walk(*child, out);
  }
}

std::vector<Instance*> FocusNavigation::collect() {
  // Cleared so that each collect decides tab-index mode afresh.
  tabIndexes_ = false;
  std::vector<Instance*> out;
  walk(player_.displayList().stageRoot(), out);
  return out;
}

Instance* FocusNavigation::nextInTabOrder(bool backward) {
  std::vector<Instance*> list = collect();
  if (list.empty()) return nullptr;
  struct Keyed {
    Instance* instance;
    int64_t key;
  };
  std::vector<Keyed> keyed;
  for (Instance* i : list) {
    int64_t key = i->tabIndex;
    // Without tab indexes the key is position: bounds with xmin 300 and ymin 100 give 100 + 200 =
    // 300, so ymin weighs six times as much as xmin. Empty bounds key to 0.
    if (!tabIndexes_) {
      Rect b = deviceBounds(player_, *i);
      key = b.isEmpty() ? 0 : int64_t(b.xmin / 3) + int64_t(b.ymin) * 2;
    }
    keyed.push_back({i, key});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  if (tabIndexes_) {
    // Keys become sorted positions 0..n-1, so equal tab indexes still get distinct keys.
    for (size_t k = 0; k < keyed.size(); ++k) keyed[k].key = int64_t(k);
  }

  Instance* focus = input_.focus_;
  // With no focus, Tab forward resumes from the previous focus, while shift+Tab starts with no
  // current instance and currentKey -1.
  Instance* current = focus ? focus : (backward ? nullptr : input_.previousFocus_);
  int64_t currentKey = -1;
  if (current) {
    bool found = false;
    // In tab-index mode a listed current instance takes its sorted position as its key. Otherwise
    // its key comes from its bounds by the same formula, using the bounds cached when the focus
    // was set.
    if (tabIndexes_) {
      for (const Keyed& k : keyed) {
        if (k.instance == current) {
          currentKey = k.key;
          found = true;
        }
      }
    }
    if (!found) {
      Rect b = current == focus ? input_.focusBounds_ : deviceBounds(player_, *current);
      currentKey = b.isEmpty() ? 0 : int64_t(b.xmin / 3) + int64_t(b.ymin) * 2;
    }
  }

  // Forward takes the first key above the current one, falling back to the first entry; backward
  // takes the last key below it, falling back to the last. With keys [0,5,5,9] and current 5,
  // forward picks 9 and backward picks 0.
  const size_t n = keyed.size();
  size_t chosen = backward ? n - 1 : 0;
  if (backward) {
    for (size_t k = n; k-- > 0;) {
      if (keyed[k].key < currentKey) {
        chosen = k;
        break;
      }
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      if (keyed[k].key > currentKey) {
        chosen = k;
        break;
      }
    }
  }
  // When the pick is the focus itself (equal keys, or a single entry), step one place further with
  // wraparound.
  if (keyed[chosen].instance == focus) chosen = backward ? (chosen + n - 1) % n : (chosen + 1) % n;
  return keyed[chosen].instance;
}

Instance* FocusNavigation::nextInDirection(int32_t code) {
  std::vector<Instance*> list = collect();
  Instance* focus = input_.focus_;
  // With no focus the reference is the empty rectangle at the origin.
  const Rect r = focus ? input_.focusBounds_ : Rect{0, 0, 0, 0};
  Instance* best = nullptr;
  Rect bestBounds;
  bool bestAligned = false;
  for (Instance* i : list) {
    if (i == focus) continue;
    const Rect b = deviceBounds(player_, *i);
    if (b.isEmpty()) continue;
    bool passes = false, aligned = false;
    // A candidate must extend past the reference on the arrow's side, judged by ymax for up and
    // down, xmax for right and xmin for left. A code that is not an arrow yields null.
    switch (code) {
      case kKeyUp: passes = b.ymax < r.ymax; break;
      case kKeyDown: passes = b.ymax > r.ymax; break;
      case kKeyRight: passes = b.xmax > r.xmax; break;
      case kKeyLeft: passes = b.xmin < r.xmin; break;
      default: return nullptr;
    }
    if (!passes) continue;
    if (code == kKeyUp || code == kKeyDown) aligned = rangesOverlap(b.xmin, b.xmax, r.xmin, r.xmax);
    else aligned = rangesOverlap(b.ymin, b.ymax, r.ymin, r.ymax);
    // An aligned candidate (overlapping across the axis) beats an unaligned one. For Down between
    // unaligned candidates, one not wholly below the reference beats one that is. Otherwise the
    // smaller rectDistance wins, and on ties the first seen stays.
    bool better;
    if (!best) {
      better = true;
    } else if (aligned != bestAligned) {
      better = aligned;
    } else {
      const bool below = b.ymin > r.ymax, bestBelow = bestBounds.ymin > r.ymax;
      if (code == kKeyDown && !aligned && below != bestBelow) {
        better = !below;
      } else {
        better = rectDistance(b, r) < rectDistance(bestBounds, r);
      }
    }
    if (better) {
      best = i;
      bestBounds = b;
      bestAligned = aligned;
    }
  }
  return best;
}

void FocusNavigation::handleKey(const KeyEvent& event) {
  const int32_t code = event.code;
  // Tab works even with no focus or a hidden focus rectangle; the other keys need a shown focus.
  if (code == kKeyTab) {
    if (Instance* next = nextInTabOrder(event.shift != 0)) input_.focusInstance(next);
    return;
  }
  Instance* focus = input_.focus_;
  if (!focus || !input_.focusShown_) return;
  switch (code) {
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight: {
      // First tracking runs with no hit instance and the button up, before the focus moves.
      if (trackButton(player_, nullptr, false)) input_.afterTracking();
      Instance* next = nextInDirection(code);
      // With nothing in that direction the focus is set again on itself, which refreshes its
      // bounds, rectangle and tracking.
      input_.focusInstance(next ? next : focus);
      return;
    }
    case kKeyEnter:
    case kKeySpace: {
      if (!isButtonLike(*focus)) return;
      // Enter and space act as a click: if the focus is not the tracked button it is tracked with
      // the button up first, then a press and a release follow with it as the hit instance.
      if (player_.displayList().trackedButton() != focus) trackButton(player_, focus, false);
      trackButton(player_, focus, true);
      trackButton(player_, focus, false);
      input_.afterTracking();
      return;
    }
    default:
      return;
  }
}

}  // namespace lumora
