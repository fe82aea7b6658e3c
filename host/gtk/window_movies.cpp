// The window's movies: opening one by path or URL, the message when it
// cannot play, the movie appended to a projector, and the title.
#include <glib-unix.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "core/stage/view_matrix.h"
#include "host/gtk/projector_window.h"
#include "host/movie_feed.h"
#include "host/movie_source.h"
#include "host/projector_file.h"
#include "net/local_file_fetcher.h"
#include "resources/host_strings.h"

namespace lumora {

// Written by the worker thread under the lock, read by the main loop's
// poll; whichever of the two lets go last frees it.
struct ProjectorWindow::Download {
  std::mutex lock;
  bool done = false;
  bool ok = false;
  std::vector<uint8_t> bytes;
  std::string reason;
  std::string location;
  bool fromCommandLine = false;
};

void ProjectorWindow::openLocation(const std::string& text, bool fromCommandLine) {
  const std::string location = movieLocation(text);
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!isNetworkLocation(location)) {
    if (!readMovieFile(location, bytes, reason)) {
      movieFailed(location, reason, fromCommandLine);
      return;
    }
    openMovieBytes(location, bytes, fromCommandLine);
    return;
  }
  // The main loop never waits on the network: the transfer runs on a
  // thread of its own, and a poll picks its result up. A newer request
  // replaces an older one, whose result is dropped.
  auto download = std::make_shared<Download>();
  download->location = location;
  download->fromCommandLine = fromCommandLine;
  download_ = download;
  const size_t maxBytes = size_t(line_.maxMovieMb) << 20;
  std::thread([download, maxBytes] {
    std::vector<uint8_t> bytes;
    std::string reason;
    const bool ok = readMovieUrl(download->location, maxBytes, bytes, reason);
    std::lock_guard<std::mutex> hold(download->lock);
    download->ok = ok;
    download->bytes = std::move(bytes);
    download->reason = std::move(reason);
    download->done = true;
  }).detach();
  if (!downloadPoll_) downloadPoll_ = g_timeout_add(50, onDownloadPoll, this);
}

gboolean ProjectorWindow::onDownloadPoll(gpointer data) {
  auto* self = static_cast<ProjectorWindow*>(data);
  std::shared_ptr<Download> download = self->download_;
  if (self->scriptPolling_) return G_SOURCE_CONTINUE;
  if (!download) {
    self->downloadPoll_ = 0;
    return G_SOURCE_REMOVE;
  }
  {
    std::lock_guard<std::mutex> hold(download->lock);
    if (!download->done) return G_SOURCE_CONTINUE;
  }
  self->download_.reset();
  self->downloadPoll_ = 0;
  if (download->ok) {
    self->openMovieBytes(download->location, download->bytes, download->fromCommandLine);
  } else {
    self->movieFailed(download->location, download->reason, download->fromCommandLine);
  }
  return G_SOURCE_REMOVE;
}

bool ProjectorWindow::openMovieBytes(const std::string& location, std::vector<uint8_t>& bytes,
                                     bool fromCommandLine) {
  // A trial load finds what would stop the movie before the one playing
  // is closed.
  std::string reason;
  PlayerSettings settings;
  settings.movie.maxMovieBytes = line_.maxMovieMb << 20;
  if (!checkMovieBytes(bytes.data(), bytes.size(), settings, reason)) {
    movieFailed(location, reason, fromCommandLine);
    return false;
  }
  closeMovie();
  if (isNetworkLocation(location)) {
    player_.level0().url = location;
  } else {
    std::error_code error;
    player_.level0().url = LocalFileFetcher::fileUrl(std::filesystem::absolute(location, error).string());
  }
  feedLevel0(player_, bytes.data(), bytes.size());
  updateTitle(location);
  rememberRecent(location);
  return true;
}

void ProjectorWindow::movieFailed(const std::string& location, const std::string& reason,
                                  bool fromCommandLine) {
  std::fprintf(stderr, "lumora: %s\n", reason.c_str());
  showMovieError(location, reason);
  if (fromCommandLine) quit(kExitMovie);
}

void ProjectorWindow::openAppendedMovie() {
  const AppendedMovie appended = findAppendedMovie(executable_);
  if (appended.kind == AppendedMovie::NoTrailer) return;
  appended_ = true;
  if (appended.kind == AppendedMovie::Damaged) return;
  player_.level0().url = LocalFileFetcher::fileUrl(executable_);
  Movie& movie = player_.level0();
  readAppendedMovie(executable_, appended, [this, &movie](const uint8_t* data, size_t n) {
    if (!player_.quitRequested()) player_.pushData(movie, data, n);
  });
  player_.endOfData(movie);
}

void ProjectorWindow::updateTitle(const std::string& location) {
  if (!window_) return;
  const std::string name = locationName(location);
  const std::string title =
      name.empty() ? std::string(hostString(kStringWindowTitle)) : name + " - " + hostString(kStringWindowTitle);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void ProjectorWindow::rememberRecent(const std::string& location) {
  std::string remembered = location;
  if (!isNetworkLocation(location)) {
    std::error_code error;
    remembered = std::filesystem::absolute(location, error).lexically_normal().string();
  }
  memory_.addRecent(remembered);
  saveMemory();
}

void ProjectorWindow::saveMemory() {
  if (appended_) return;
  if (window_ && !fullScreen_) {
    gtk_window_get_size(GTK_WINDOW(window_), &memory_.width, &memory_.height);
  }
  memory_.showAll = (player_.stageMode() & kStageScaleModeMask) != kScaleNoScale;
  static constexpr const char* kQualityNames[] = {"LOW", "MEDIUM", "HIGH"};
  const int mode = player_.quality().mode();
  if (mode >= 0 && mode < 3) memory_.quality = kQualityNames[mode];
  memory_.save(memoryPath_);
}

// Ctrl+C in the terminal and kill -TERM end the window as Quit does.
gboolean ProjectorWindow::onStopSignal(gpointer data) {
  static_cast<ProjectorWindow*>(data)->quit(kExitDone);
  return G_SOURCE_CONTINUE;
}

}  // namespace lumora
