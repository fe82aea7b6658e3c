#pragma once
// The device the mixer plays through. It takes whole buffers of a fixed
// size, plays them in the order written and tells the mixer, by index, when
// each one has been played (not when it was taken). While open, it also
// runs the mixer's service pass periodically (every half buffer). The
// mixer never opens or closes it from inside a device callback.
#include <cstdint>

namespace lumora {

class AudioOutputClient {
 public:
  virtual ~AudioOutputClient() = default;
  // Buffer `index` has been played.
  virtual void bufferCompleted(int index) = 0;
  // The periodic pass that fills free buffers.
  virtual void service() = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Whether the device can play this output format (used to narrow the
  // mixer's format: rate, then sample size, then channels).
  virtual bool supports(uint32_t format) { return true; }
  // Starts the device for buffers of `bufferBytes` in `format`, serviced
  // every `servicePeriodMs`; false when it cannot be opened.
  virtual bool open(uint32_t format, int32_t bufferBytes, int32_t servicePeriodMs, AudioOutputClient* client) = 0;
  // Queues a whole buffer; the data stays untouched until its completion.
  virtual void write(int index, const uint8_t* data, int32_t bytes) = 0;
  // Stops playing, drops queued buffers and stops the service pass.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // A device without a timer of its own plays on when pumped: the player's
  // sound pumps it at each tick. A device with its own timer ignores it.
  virtual void pump() {}
  // Ends whatever the device runs on its own (a service thread that calls
  // into the mixer), before the player tears its sounds down; safe to call
  // twice. The player's assembly calls it as the player closes.
  virtual void shutdown() {}
};

}  // namespace lumora
