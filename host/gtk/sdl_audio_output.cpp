#include "host/gtk/sdl_audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sound/sound_format.h"

namespace lumora {

bool SdlAudioOutput::open(uint32_t format, int32_t bufferBytes, int32_t servicePeriodMs, AudioOutputClient* client) {
  if (open_) return true;
  stopThread();
  closeDevice();
  // SDL would otherwise take SIGINT and SIGTERM for a quit event nobody
  // reads, and the player could no longer be stopped by them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = soundRateHz(format) == 5512 ? 5512 : soundRateHz(format);
  want.format = soundIs16Bit(format) ? AUDIO_S16LSB : AUDIO_U8;
  want.channels = soundIsStereo(format) ? 2 : 1;
  // A quarter of a mixer buffer per callback keeps the lag short.
  Uint16 samples = 256;
  while (samples < 4096 && samples * 4 * soundBytesPerFrame(format) < bufferBytes) samples = Uint16(samples * 2);
  want.samples = samples;
  want.callback = &SdlAudioOutput::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts whatever the device wants
  if (!device_) return false;
  silence_ = have.silence;
  {
    std::lock_guard guard(queueLock_);
    queue_.clear();
    taken_.clear();
    played_.clear();
    frontOffset_ = 0;
  }
  client_ = client;
  periodMs_ = std::max(1, servicePeriodMs);
  stop_ = false;
  open_ = true;
  thread_ = std::thread(&SdlAudioOutput::serviceLoop, this);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::write(int index, const uint8_t* data, int32_t bytes) {
  std::lock_guard guard(queueLock_);
  queue_.push_back({index, data, bytes});
}

void SdlAudioOutput::callback(void* self, Uint8* stream, int len) { static_cast<SdlAudioOutput*>(self)->fill(stream, len); }

void SdlAudioOutput::fill(Uint8* stream, int len) {
  std::lock_guard guard(queueLock_);
  // What the previous callback finished taking has been played by now.
  played_.insert(played_.end(), taken_.begin(), taken_.end());
  taken_.clear();
  while (len > 0 && !queue_.empty()) {
    const Queued& q = queue_.front();
    const int n = std::min(len, q.bytes - frontOffset_);
    std::memcpy(stream, q.data + frontOffset_, size_t(n));
    stream += n;
    len -= n;
    frontOffset_ += n;
    if (frontOffset_ >= q.bytes) {
      taken_.push_back(q.index);
      queue_.pop_front();
      frontOffset_ = 0;
    }
  }
  if (len > 0) std::memset(stream, silence_, size_t(len));
}

// The mixer's timer: completions first, then the service pass. The mixer
// may close the device from inside its pass; the thread then ends itself.
void SdlAudioOutput::serviceLoop() {
  std::unique_lock lock(threadLock_);
  while (!stop_) {
    wake_.wait_for(lock, std::chrono::milliseconds(periodMs_), [this] { return stop_; });
    if (stop_) break;
    lock.unlock();
    std::vector<int> played;
    {
      std::lock_guard guard(queueLock_);
      played.swap(played_);
    }
    for (int index : played) {
      client_->bufferCompleted(index);
      ++completed_;
    }
    if (open_) client_->service();
    lock.lock();
  }
}

void SdlAudioOutput::close() {
  if (!open_) return;
  open_ = false;
  if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) {
    // Called from the mixer's pass on the service thread: pause now; the
    // thread is joined and the device closed by the next open or shutdown.
    SDL_PauseAudioDevice(device_, 1);
    stop_ = true;
    std::lock_guard guard(queueLock_);
    queue_.clear();
    return;
  }
  stopThread();
  closeDevice();
}

void SdlAudioOutput::stopThread() {
  {
    std::lock_guard guard(threadLock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

void SdlAudioOutput::closeDevice() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  std::lock_guard guard(queueLock_);
  queue_.clear();
  taken_.clear();
  played_.clear();
}

void SdlAudioOutput::shutdown() {
  open_ = false;
  stopThread();
  closeDevice();
}

}  // namespace lumora
