/*
 * Wraps one zlib inflate stream. The constructor hands zlib the whole input once and initialises
 * the stream, and read fills the caller's buffer until it is full or the stream stops.
 */
#include "render/image/bitmap_inflater.h"

#include <climits>

namespace lumora {

BitmapInflater::BitmapInflater(const uint8_t* data, size_t size) {
  stream_.next_in = const_cast<Bytef*>(data);
  // zlib counts bytes in uInt, so the input is capped at UINT_MAX; anything beyond that is never
  // inflated.
  stream_.avail_in = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
  started_ = inflateInit(&stream_) == Z_OK;
  // A stream that failed to start counts as finished, so read returns 0 at once.
  finished_ = !started_;
}

BitmapInflater::~BitmapInflater() {
  if (started_) inflateEnd(&stream_);
}

size_t BitmapInflater::read(uint8_t* destination, size_t count) {
  size_t produced = 0;
  while (!finished_ && produced < count) {
    const size_t want = count - produced;
    stream_.next_out = destination + produced;
    stream_.avail_out = want > UINT_MAX ? UINT_MAX : static_cast<uInt>(want);
    const uInt before = stream_.avail_out;
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    // The count comes from how far avail_out dropped, so it includes partial output from a call
    // that then reports an end or an error.
    produced += before - stream_.avail_out;
    // Z_BUF_ERROR with output room left means the input ran out.
    if (result != Z_OK || (stream_.avail_out != 0 && stream_.avail_in == 0)) finished_ = true;
  }
  return produced;
}

}  // namespace lumora
