#pragma once
// Pulls bytes out of one zlib stream held in the movie buffer. Reading stops
// for good at the end of the stream, at damaged data or at the end of the
// input, whichever comes first; what was inflated before that is kept, so a
// short or damaged stream leaves the rest of its destination untouched.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace lumora {

class BitmapInflater {
 public:
  BitmapInflater(const uint8_t* data, size_t size);
  ~BitmapInflater();
  BitmapInflater(const BitmapInflater&) = delete;
  BitmapInflater& operator=(const BitmapInflater&) = delete;

  // False when zlib could not get the memory for its state.
  bool started() const { return started_; }
  // Inflates up to `count` bytes into `destination`; returns how many came.
  size_t read(uint8_t* destination, size_t count);
  bool finished() const { return finished_; }

 private:
  z_stream stream_{};
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace lumora
