// The window's commands: the menu bar, the accelerator keys and the
// context menu, with the state of every item.
#include <gdk/gdkkeysyms.h>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "host/gtk/projector_window.h"
#include "core/player/player_commands.h"
#include "host/movie_source.h"

namespace lumora {

namespace {

// The object-data key under which each menu item carries its command id. ItemActivation reads it
// back from there.
constexpr const char* kCommandKey = "lumora-command";

// key and mods only set the shortcut shown in the label; the keys themselves are matched through
// kAccelerators.
struct MenuEntry {
  const char* label;  // null: separator
  int command;
  guint key;
  GdkModifierType mods;
  bool check;
};

struct MenuDefinition {
  const char* title;
  std::vector<MenuEntry> entries;
};

constexpr GdkModifierType kCtrl = GDK_CONTROL_MASK;
constexpr GdkModifierType kNone = GdkModifierType(0);

// Built once, on the first call, and shared by every later call.
const std::vector<MenuDefinition>& menuBarDefinition() {
  static const std::vector<MenuDefinition> menus = {
      {"_File",
       {{"_Open...", kCommandOpen, GDK_KEY_o, kCtrl, false},
        {"Open _Recent", kWindowCommandRecentMenu, 0, kNone, false},
        {"_Close", kCommandClose, GDK_KEY_w, kCtrl, false},
        {"Create _Projector...", kCommandCreateProjector, 0, kNone, false},
        {nullptr, 0, 0, kNone, false},
        {"Open QMV Files with Lumora", kWindowCommandRegister, 0, kNone, false},
        {nullptr, 0, 0, kNone, false},
        {"Print", kCommandPrint, 0, kNone, false},
        {nullptr, 0, 0, kNone, false},
        {"_Quit", kCommandQuit, GDK_KEY_q, kCtrl, false}}},
      {"_Edit",
       {{"Cu_t", kCommandCut, GDK_KEY_x, kCtrl, false},
        {"_Copy", kCommandCopy, GDK_KEY_c, kCtrl, false},
        {"_Paste", kCommandPaste, GDK_KEY_v, kCtrl, false},
        {"Cl_ear", kCommandClear, 0, kNone, false},
        {nullptr, 0, 0, kNone, false},
        {"Select _All", kCommandSelectAll, GDK_KEY_a, kCtrl, false}}},
      {"_View",
       {{"Zoom _In", kCommandZoomIn, GDK_KEY_plus, kCtrl, false},
        {"Zoom _Out", kCommandZoomOut, GDK_KEY_minus, kCtrl, false},
        {"_100%", kCommandActualSize, GDK_KEY_0, kCtrl, true},
        {"Show _All", kCommandShowAll, 0, kNone, true},
        {nullptr, 0, 0, kNone, false},
        {"_Low Quality", kCommandQualityLow, 0, kNone, true},
        {"_Medium Quality", kCommandQualityMedium, 0, kNone, true},
        {"_High Quality", kCommandQualityHigh, GDK_KEY_h, kCtrl, true},
        {nullptr, 0, 0, kNone, false},
        {"_Full Screen", kCommandToggleFullScreen, GDK_KEY_F11, kNone, true}}},
      {"_Control",
       {{"_Play", kCommandPlay, GDK_KEY_Return, kCtrl, true},
        {"_Rewind", kCommandRewind, GDK_KEY_r, kCtrl, false},
        {"_Forward", kCommandForward, GDK_KEY_Right, kCtrl, false},
        {"_Back", kCommandBack, GDK_KEY_Left, kCtrl, false},
        {nullptr, 0, 0, kNone, false},
        {"_Loop", kCommandLoop, 0, kNone, true},
        {nullptr, 0, 0, kNone, false},
        {"_Settings...", kCommandSettings, 0, kNone, false}}},
      {"_Help", {{"_About Lumora...", kCommandAbout, GDK_KEY_slash, GDK_MOD1_MASK, false}}},
  };
  return menus;
}

// One key binding. kAccelerators can bind several keys to one command, as for Zoom In.
struct Accelerator {
  guint key;
  GdkModifierType mods;
  int command;
  // Characters: shift is whatever typing them takes.
  bool character = false;
};

// The others match their modifiers exactly.
constexpr Accelerator kAccelerators[] = {
    {GDK_KEY_slash, GDK_MOD1_MASK, kCommandAbout, true},
    {GDK_KEY_question, GDK_MOD1_MASK, kCommandAbout, true},
    {GDK_KEY_plus, kCtrl, kCommandZoomIn, true},
    {GDK_KEY_equal, kCtrl, kCommandZoomIn, true},
    {GDK_KEY_KP_Add, kCtrl, kCommandZoomIn, true},
    {GDK_KEY_minus, kCtrl, kCommandZoomOut, true},
    {GDK_KEY_KP_Subtract, kCtrl, kCommandZoomOut, true},
    {GDK_KEY_0, kCtrl, kCommandActualSize},
    {GDK_KEY_KP_0, kCtrl, kCommandActualSize},
    {GDK_KEY_F11, kNone, kCommandToggleFullScreen},
    {GDK_KEY_a, kCtrl, kCommandSelectAll},
    {GDK_KEY_c, kCtrl, kCommandCopy},
    {GDK_KEY_f, kCtrl, kCommandToggleFullScreen},
    {GDK_KEY_h, kCtrl, kCommandQualityHigh},
    {GDK_KEY_o, kCtrl, kCommandOpen},
    {GDK_KEY_q, kCtrl, kCommandQuit},
    {GDK_KEY_r, kCtrl, kCommandRewind},
    {GDK_KEY_v, kCtrl, kCommandPaste},
    {GDK_KEY_w, kCtrl, kCommandClose},
    {GDK_KEY_x, kCtrl, kCommandCut},
    {GDK_KEY_Escape, kNone, kCommandLeaveFullScreen},
    {GDK_KEY_Return, kCtrl, kCommandPlay},
    {GDK_KEY_KP_Enter, kCtrl, kCommandPlay},
    {GDK_KEY_Left, kCtrl, kCommandBack},
    {GDK_KEY_Right, kCtrl, kCommandForward},
};

// Context menu entries carry no check flag, so this decides which of them get a check box.
bool isCheckCommand(int command) {
  switch (command) {
    case kCommandQualityLow:
    case kCommandQualityMedium:
    case kCommandQualityHigh:
    case kCommandPlay:
    case kCommandLoop:
    case kCommandActualSize:
    case kCommandShowAll:
    case kCommandToggleFullScreen: return true;
    default: return false;
  }
}

// Menu bar labels use '_' mnemonics. Recent and context labels come from file names and movies, so
// they are taken literally and keep their underscores.
GtkWidget* commandItem(const char* label, int command, bool check, bool mnemonic) {
  GtkWidget* item = check ? (mnemonic ? gtk_check_menu_item_new_with_mnemonic(label)
                                      : gtk_check_menu_item_new_with_label(label))
                          : (mnemonic ? gtk_menu_item_new_with_mnemonic(label)
                                      : gtk_menu_item_new_with_label(label));
  // The id is packed into the pointer itself, so nothing is allocated or freed.
  g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(command));
  return item;
}

struct ItemActivation {
  static void activated(GtkMenuItem* item, gpointer window);
};

}  // namespace

// One handler serves every item; the window arrives as user data.
void ItemActivation::activated(GtkMenuItem* item, gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey));
  self->activateMenuItem(command);
}

void ProjectorWindow::activateMenuItem(int id) {
  // Setting a check item's state from code emits "activate". updatingMenus_ keeps that from
  // running the command. While scripts are being polled, only Quit gets through.
  if (updatingMenus_ || (scriptPolling_ && id != kCommandQuit)) return;
  command(id);
}

GtkWidget* ProjectorWindow::buildMenuBar() {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const MenuDefinition& definition : menuBarDefinition()) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(definition.title);
    GtkWidget* menu = gtk_menu_new();
    for (const MenuEntry& e : definition.entries) {
      if (!e.label) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* item = commandItem(e.label, e.command, e.check, true);
      // Quality items are drawn as radio buttons but share no group. Their exclusive look comes
      // only from commandState on each refresh.
      if (e.check && e.command >= kCommandQualityLow && e.command <= kCommandQualityHigh) {
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), TRUE);
      }
      // The label shows the key; the key itself is handled by onKey, so
      // that trapping every key also stops it.
      if (e.key) {
        // An item made with a mnemonic has a GtkAccelLabel child in GTK 3. The check keeps another
        // child from being cast.
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
        if (GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), e.key, e.mods);
      }
      // The Recent item opens a submenu instead of running a command. Its contents are rebuilt on
      // each refresh.
      if (e.command == kWindowCommandRecentMenu) {
        recentMenu_ = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), recentMenu_);
      } else {
        g_signal_connect(item, "activate", G_CALLBACK(ItemActivation::activated), this);
      }
      // Every item except separators is recorded, including Recent, so each refresh can set its
      // sensitivity.
      menuItems_.push_back({item, e.command});
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    // Opening any top menu refreshes the states of all items, so the states are computed only when
    // a menu is about to show.
    g_signal_connect_swapped(menu, "show", G_CALLBACK(+[](gpointer data) {
                               static_cast<ProjectorWindow*>(data)->updateMenuStates();
                             }),
                             this);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

CommandState ProjectorWindow::commandState(int id) {
  // A window with appended_ set does not offer Open, Close, Create Projector, Register or Recent.
  const bool plainPlayer = !appended_;
  switch (id) {
    case kCommandOpen: return {plainPlayer, false};
    case kCommandClose:
    case kCommandCreateProjector: return {plainPlayer && level0Complete(), false};
    case kCommandQuit:
    case kCommandAbout:
    case kCommandAboutFromMenu: return {true, false};
    case kWindowCommandRegister: return {plainPlayer, false};
    case kWindowCommandRecentMenu: return {plainPlayer && !memory_.recent.empty(), false};
    case kCommandToggleFullScreen: return {true, fullScreen_};
    // Printing and the settings panel are not there yet.
    case kCommandPrint:
    case kCommandSettings: return {false, false};
    // Text fields do not tell what they can do yet: the editing commands
    // are offered whenever one has the focus.
    case kCommandCut:
    case kCommandCopy:
    case kCommandPaste:
    case kCommandClear:
    case kCommandSelectAll: {
      const Instance* focus = player_.input().focus();
      // Enabled only when the focused instance's character is an EditText.
      return {focus && focus->character && focus->character->kind == CharacterKind::EditText, false};
    }
    // Every other command takes the player's own enabled and checked state.
    default: return playerCommandState(player_, id);
  }
}

void ProjectorWindow::updateMenuStates() {
  // Raised for the whole refresh, because set_active below emits "activate" on check items.
  updatingMenus_ = true;
  rebuildRecentMenu();
  for (const MenuItem& item : menuItems_) {
    const CommandState state = commandState(item.command);
    gtk_widget_set_sensitive(item.widget, state.enabled);
    if (GTK_IS_CHECK_MENU_ITEM(item.widget)) {
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item.widget), state.checked);
    }
  }
  updatingMenus_ = false;
}

// The movies opened last, newest first, each under its last part with the
// whole location as its tooltip.
void ProjectorWindow::rebuildRecentMenu() {
  // Nothing is done before buildMenuBar has made the submenu.
  if (!recentMenu_) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(recentMenu_));
  // The old items are destroyed, and the list that named them is freed separately.
  for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
  g_list_free(children);
  for (size_t i = 0; i < memory_.recent.size(); ++i) {
    // Entries are numbered from 1, as in "1 name", so equal file names from different folders stay
    // apart in the list.
    const std::string label = std::to_string(i + 1) + " " + locationName(memory_.recent[i]);
    // The id is kWindowCommandRecentFirst plus the index. command() maps it back to memory_.recent
    // at that index.
    GtkWidget* item = commandItem(label.c_str(), kWindowCommandRecentFirst + int(i), false, false);
    gtk_widget_set_tooltip_text(item, memory_.recent[i].c_str());
    g_signal_connect(item, "activate", G_CALLBACK(ItemActivation::activated), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(recentMenu_), item);
  }
  gtk_widget_show_all(recentMenu_);
}

bool ProjectorWindow::runAccelerator(const GdkEventKey& event) {
  // Only Ctrl, Alt and Shift count; Caps Lock, Num Lock and other modifiers do not stop a match.
  const guint mods = event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK);
  // Lowercasing lets Ctrl+O match while Caps Lock turns the keyval into O.
  const guint key = gdk_keyval_to_lower(event.keyval);
  for (const Accelerator& a : kAccelerators) {
    const guint wanted = a.mods;
    // Character bindings drop Shift before comparing, so Ctrl with plus matches whether or not
    // Shift was needed to type it. Other bindings need an exact match, so Ctrl+Shift+O opens
    // nothing.
    const guint have = a.character ? mods & ~guint(GDK_SHIFT_MASK) : mods;
    if (key == a.key && have == wanted) {
      // Out of full screen Escape is the movie's.
      if (a.command == kCommandLeaveFullScreen && !fullScreen_) return false;
      command(a.command);
      return true;
    }
  }
  return false;
}

void ProjectorWindow::command(int id) {
  switch (id) {
    case kCommandOpen:
      // Accelerators call command() without asking commandState, so the same conditions are
      // checked again here.
      if (!appended_) showOpenDialog();
      return;
    case kCommandQuit: quit(kExitDone); return;
    case kWindowCommandRegister: registerAsPlayer(); return;
    // The Recent item only holds its submenu and runs nothing itself.
    case kWindowCommandRecentMenu: return;
    case kCommandAbout:
    case kCommandAboutFromMenu: showAboutDialog(); return;
    case kCommandCreateProjector:
      if (!appended_ && level0Complete()) showCreateProjectorDialog();
      return;
    case kCommandToggleFullScreen: setFullScreen(!fullScreen_); return;
    case kCommandLeaveFullScreen: setFullScreen(false); return;
    case kCommandClose:
      if (appended_) {
        quit(kExitDone);
      } else {
        closeMovie();
      }
      return;
    case kCommandPrint:
    case kCommandSettings:
    case kCommandOpenLink:
    case kCommandCopyLink: return;
    default: break;
  }
  // An id beyond the current list size does not open anything here and falls through to the checks
  // below.
  if (id >= kWindowCommandRecentFirst && id < kWindowCommandRecentFirst + int(memory_.recent.size())) {
    // The location is copied, so the argument does not refer into memory_.recent while
    // openLocation runs.
    if (!appended_) openLocation(std::string(memory_.recent[size_t(id - kWindowCommandRecentFirst)]), false);
    return;
  }
  if (id >= kCommandFirstCustomItem && id <= kCommandLastCustomItem) {
    // Menu positions count the separators before items.
    int position = 0;
    for (size_t i = 0; i < customItems_.size(); ++i) {
      const CustomMenuItem& item = customItems_[i];
      if (!item.visible) continue;
      if (item.separatorBefore && position > 0) ++position;
      if (position == id - kCommandFirstCustomItem) {
        // The chosen custom item is passed back to menuSource_, and the screen is updated after
        // it.
        menuSource_->select(item.source);
        player_.updateScreen();
        return;
      }
      ++position;
    }
    return;
  }
  // Other commands go to the player with the view size and the point where the context menu last
  // opened.
  runPlayerCommand(player_, id, clientWidth_, clientHeight_, contextPoint_);
}

// The model decides what shows; the items' states are the menu bar's.
void ProjectorWindow::showContextMenu(int32_t x, int32_t y, const GdkEvent* trigger) {
  ContextMenuModel model;
  const MovieMenuState state = movieMenuState(player_, showMenuFlag_);
  model.showMovieState(state, false, false);
  customItems_.clear();
  BuiltInItems builtIn;
  std::vector<CustomMenuItem> offered;
  // The movie's own built-in and custom choices apply only to a loaded movie of version 7 or
  // later, and only when prepare succeeds. Otherwise the model keeps its default entries.
  if (state != MovieMenuState::NotLoaded && player_.effectiveVersion() >= 7 &&
      menuSource_->prepare(x, y, builtIn, offered)) {
    model.applyBuiltInItems(builtIn, state);
    customItems_ = acceptCustomItems(offered);
  }
  // Kept for commands chosen later from this menu, which act at the click point.
  contextPoint_ = {x, y};

  GtkWidget* menu = gtk_menu_new();
  // Held while items are built, since setting check states emits "activate".
  updatingMenus_ = true;
  int position = 0;
  for (const CustomMenuItem& item : customItems_) {
    if (!item.visible) continue;
    if (item.separatorBefore && position > 0) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      ++position;
    }
    // Once the ids would pass kCommandLastCustomItem, the remaining custom items are left out.
    // Separators use up positions toward that limit.
    if (kCommandFirstCustomItem + position > kCommandLastCustomItem) break;
    GtkWidget* w = commandItem(item.caption.c_str(), kCommandFirstCustomItem + position, false, false);
    gtk_widget_set_sensitive(w, item.enabled);
    g_signal_connect(w, "activate", G_CALLBACK(ItemActivation::activated), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
    ++position;
  }
  // A separator goes between the custom items and the first built-in one only when a custom item
  // was shown.
  bool separatorPending = position > 0;
  bool anyBuiltIn = false;
  for (const ContextMenuEntry& e : model.entries()) {
    if (!e.visible) continue;
    if (e.separator()) {
      // A model separator becomes one line only before the next visible entry and only if
      // something precedes it. So a menu never starts or ends with one, and runs of separators
      // collapse.
      separatorPending = anyBuiltIn || position > 0;
      continue;
    }
    if (separatorPending) gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    separatorPending = false;
    anyBuiltIn = true;
    const bool check = isCheckCommand(e.command);
    GtkWidget* w = commandItem(e.caption, e.command, check, false);
    // An entry with command 0 is shown disabled and gets no handler.
    CommandState s = e.command ? commandState(e.command) : CommandState{false, false};
    // The item is enabled only when both the model and the window allow it.
    gtk_widget_set_sensitive(w, e.enabled && s.enabled);
    if (check) {
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), s.checked);
      if (e.command >= kCommandQualityLow && e.command <= kCommandQualityHigh) {
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(w), TRUE);
      }
    }
    if (e.command) g_signal_connect(w, "activate", G_CALLBACK(ItemActivation::activated), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
  }
  updatingMenus_ = false;
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), area_, nullptr);
  // "deactivate" comes before the chosen item's "activate". Destroying the menu right here would
  // remove the item before its command ran.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                     // Destroyed once the chosen item has been activated.
                     g_idle_add(+[](gpointer w) -> gboolean {
                       gtk_widget_destroy(GTK_WIDGET(w));
                       return G_SOURCE_REMOVE;
                     }, m);
                   }),
                   nullptr);
  // The triggering button event places the menu at the pointer.
  gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger);
}

}  // namespace lumora
