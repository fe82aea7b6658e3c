// The window's dialogs: Open, Create Projector and About.
#include "host/gtk/projector_window.h"
#include "host/file_types.h"
#include "host/make_projector.h"
#include "host/movie_source.h"
#include "resources/host_strings.h"

namespace lumora {

namespace {

// A filter text of "name|patterns|name|patterns|" pairs, patterns
// separated by ";".
void addFilters(GtkFileChooser* chooser, const char* text) {
  // Splits the text at '|' into name and pattern pairs, making one filter per pair in text order.
  // For example, "Movies|*.a;*.b|All|*|" gives bar 6 and end 18, so the name is "Movies" and the
  // patterns are "*.a;*.b". It then restarts at 19, giving the name "All" and the pattern "*", and
  // at 25 it reaches the end.
  std::string filters = text;
  size_t at = 0;
  while (at < filters.size()) {
    size_t bar = filters.find('|', at);
    // A trailing name with no '|' after it gets no filter.
    if (bar == std::string::npos) break;
    size_t end = filters.find('|', bar + 1);
    // A last pattern list without its closing bar runs to the end of the text. `at` then becomes
    // size + 1, which ends the outer loop.
    if (end == std::string::npos) end = filters.size();
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filters.substr(at, bar - at).c_str());
    std::string patterns = filters.substr(bar + 1, end - bar - 1);
    size_t p = 0;
    // Using `<=` lets an empty pattern list pass through once. Empty pieces, as from ";;" or a
    // trailing ";", add no pattern.
    while (p <= patterns.size()) {
      size_t semi = patterns.find(';', p);
      std::string one = patterns.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      if (!one.empty()) gtk_file_filter_add_pattern(filter, one.c_str());
      if (semi == std::string::npos) break;
      p = semi + 1;
    }
    // The filter is added even when none of its patterns was kept.
    gtk_file_chooser_add_filter(chooser, filter);
    at = end + 1;
  }
}

}  // namespace

// A location field with Browse: a path or a URL, opened as level 0.
void ProjectorWindow::showOpenDialog() {
  // Browse uses response 1. GTK's predefined responses are all negative, so it cannot be mistaken
  // for Cancel or OK.
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Open", GTK_WINDOW(window_), GTK_DIALOG_MODAL,
                                                  "_Browse...", 1, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  "_OK", GTK_RESPONSE_OK, nullptr);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* label = gtk_label_new("Enter the location of a movie to open:");
  GtkWidget* entry = gtk_entry_new();
  // Enter in the field gives the default response OK, set below, but only while OK is sensitive.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_size_request(entry, 360, -1);
  gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 6);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // OK only with a location.
  auto refresh = +[](GtkEditable* e, gpointer d) {
    gtk_dialog_set_response_sensitive(GTK_DIALOG(d), GTK_RESPONSE_OK,
                                      gtk_entry_get_text_length(GTK_ENTRY(e)) > 0);
  };
  g_signal_connect(entry, "changed", G_CALLBACK(refresh), dialog);
  // Called once by hand so OK starts disabled for the empty field, because "changed" fires only on
  // later edits.
  refresh(GTK_EDITABLE(entry), dialog);
  gtk_widget_show_all(dialog);
  std::string location;
  // Browse does not close the dialog. It fills the field and the loop runs the same dialog again;
  // any other response leaves the loop.
  for (;;) {
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response == 1) {
      // The chooser is transient for the Open dialog rather than the main window, so it stacks
      // above the dialog that is still shown.
      GtkWidget* chooser = gtk_file_chooser_dialog_new("Open Movie", GTK_WINDOW(dialog),
                                                       GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                       GTK_RESPONSE_CANCEL, "_Open",
                                                       GTK_RESPONSE_ACCEPT, nullptr);
      addFilters(GTK_FILE_CHOOSER(chooser), hostString(kStringOpenFilter));
      if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        // Setting the text fires "changed", which enables OK once the path is in the field.
        if (path) gtk_entry_set_text(GTK_ENTRY(entry), path);
        g_free(path);
      }
      gtk_widget_destroy(chooser);
      continue;
    }
    // Cancel, closing the dialog by its frame or any other response leaves the location empty.
    if (response == GTK_RESPONSE_OK) location = gtk_entry_get_text(GTK_ENTRY(entry));
    break;
  }
  // The dialog is gone before the movie is opened, so loading does not happen under a modal
  // dialog.
  gtk_widget_destroy(dialog);
  // An empty location, from Cancel or an emptied field, opens nothing.
  if (!location.empty()) openLocation(location, false);
}

// Nothing is reported when writing fails: the partial file is gone.
void ProjectorWindow::showCreateProjectorDialog() {
  GtkWidget* chooser = gtk_file_chooser_dialog_new("Create Projector", GTK_WINDOW(window_),
                                                   GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                   GTK_RESPONSE_CANCEL, "_Save",
                                                   GTK_RESPONSE_ACCEPT, nullptr);
  // GTK asks before an existing file is replaced, so a confirmed path may already exist.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  addFilters(GTK_FILE_CHOOSER(chooser), hostString(kStringProjectorFilter));
  std::string target;
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    // A chooser that gives no local path leaves the target empty, and then nothing is written.
    if (path) target = path;
    g_free(path);
  }
  // The chooser is destroyed before writing starts.
  gtk_widget_destroy(chooser);
  std::string reason;
  // The projector is made from the movie of level 0.
  if (!target.empty()) createProjector(player_.level0(), target, reason);
}

void ProjectorWindow::showAboutDialog() {
  // The text goes through "%s" so that a '%' in it is not read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                             hostString(kStringAbout));
  gtk_window_set_title(GTK_WINDOW(dialog), hostString(kStringWindowTitle));
  // Kept in a local string so the pointer from c_str stays valid for the call.
  const std::string program = versionText();
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", program.c_str());
  // gtk_dialog_run spins a nested main loop, so other handlers of the window can run while it
  // waits. The flag marks that time for the player and is cleared as soon as the run returns.
  player_.dialogOpen = true;
  gtk_dialog_run(GTK_DIALOG(dialog));
  player_.dialogOpen = false;
  gtk_widget_destroy(dialog);
}

void ProjectorWindow::registerAsPlayer() {
  // Three outcomes follow. With no desktop entry an error is shown. With a desktop entry and the
  // MIME default, the program is the default. With the entry alone, it is only offered.
  const FileTypeRegistration done = registerFileTypes(/*waitForCache=*/false);
  const char* text = !done.desktopEntry ? "The desktop entry could not be written."
                     : done.mimeType   ? "QMV movies now open with Lumora."
                                       : "Lumora is now offered for QMV movies; another program stays their default.";
  // Only the desktop entry decides between the info and error icons; a missing MIME default is
  // still reported as info.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL,
                                             done.desktopEntry ? GTK_MESSAGE_INFO : GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), hostString(kStringWindowTitle));
  player_.dialogOpen = true;
  gtk_dialog_run(GTK_DIALOG(dialog));
  player_.dialogOpen = false;
  gtk_widget_destroy(dialog);
}

// Launched from a file manager the window is all a person sees, so the
// reason stderr gets is shown too.
void ProjectorWindow::showMovieError(const std::string& location, const std::string& reason) {
  // Without a window the error is not shown at all.
  if (!window_) return;
  // The heading uses the short name from locationName, and the full reason goes in the secondary
  // text.
  const std::string name = locationName(location);
  // The name is passed as an argument to the format, so a '%' in a file name is printed as it is.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "Cannot play %s", name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), hostString(kStringWindowTitle));
  player_.dialogOpen = true;
  gtk_dialog_run(GTK_DIALOG(dialog));
  player_.dialogOpen = false;
  gtk_widget_destroy(dialog);
}

}  // namespace lumora
