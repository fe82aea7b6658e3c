/*
 * Keeps a decoded Bitmap with its bitmap character as the character's attachment, and decodes or
 * frees its pixels on demand. attach creates the attachment in system memory and registers
 * releaseAttachment, and attachmentOf recognises ours by that same function pointer.
 * makeBitmapReady decodes through decodeBitmapTag and, for JPEG tags out of memory, frees the
 * movie's unlocked bitmaps with releaseUnlockedBitmaps before one retry. The refused flag
 * remembers a Rejected decode.
 */
#include "render/image/bitmap_character.h"

#include <new>

#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "base/system_heap.h"
#include "format/tag_codes.h"
#include "render/image/bitmap_decoder.h"

namespace lumora {

namespace {

struct BitmapAttachment {
  Bitmap bitmap;
  bool refused = false;
};

// Runs the destructor, which frees the pixels even if they are locked, and then returns the slot
// to the system heap.
void releaseAttachment(void* data) {
  auto* attachment = static_cast<BitmapAttachment*>(data);
  attachment->~BitmapAttachment();
  systemRelease(attachment);
}

BitmapAttachment* attachmentOf(const Character& character) {
  // The release function doubles as a type tag: an attachment installed by other code has a
  // different one and is not treated as ours.
  if (character.kind != CharacterKind::Bitmap || character.attachment.release != releaseAttachment) return nullptr;
  return static_cast<BitmapAttachment*>(character.attachment.data);
}

BitmapAttachment* attach(Character& character) {
  if (character.kind != CharacterKind::Bitmap) return nullptr;
  if (BitmapAttachment* existing = attachmentOf(character)) return existing;
  // An attachment owned by other code is never replaced.
  if (character.attachment.release) return nullptr;  // someone else's data
  void* slot = systemAllocate(sizeof(BitmapAttachment));
  if (!slot) return nullptr;
  auto* attachment = new (slot) BitmapAttachment();
  character.attachment = {attachment, releaseAttachment};
  return attachment;
}

bool isJpegTag(int code) { return code == T_JPEG_BITS || code == T_JPEG2 || code == T_JPEG3; }

}  // namespace

Bitmap* characterBitmap(Character& character) {
  BitmapAttachment* attachment = attach(character);
  return attachment ? &attachment->bitmap : nullptr;
}

Bitmap* makeBitmapReady(Character& character, const BitmapCharacterSettings& settings) {
  BitmapAttachment* attachment = attach(character);
  if (!attachment || !character.movie) return nullptr;
  Bitmap& bitmap = attachment->bitmap;
  // Pixels already present are reused without decoding.
  if (bitmap.hasPixels()) return &bitmap;
  if (attachment->refused) return nullptr;

  Movie& movie = *character.movie;
  // The character's data holds the position of its tag header in the movie buffer.
  BitmapStatus status = decodeBitmapTag(movie, character.data, bitmap, settings.bitmap, settings.jpeg);
  if (status == BitmapStatus::OutOfMemory && isJpegTag(character.tagCode)) {
    // The bitmap being decoded is empty after the failed attempt, so this pass skips it. Lossless
    // tags that run out of memory get no retry, but they are not marked refused, so a later use
    // tries again.
    releaseUnlockedBitmaps(movie);
    status = decodeBitmapTag(movie, character.data, bitmap, settings.bitmap, settings.jpeg);
  }
  // Only Rejected is remembered. Empty, such as a T_JPEG_BITS image with no tables, and
  // OutOfMemory leave the next use free to decode again.
  if (status == BitmapStatus::Rejected) attachment->refused = true;
  return status == BitmapStatus::Ok ? &bitmap : nullptr;
}

void releaseBitmapPixels(Character& character) {
  // Uses attachmentOf and not attach, so it never creates an attachment just to free it.
  if (BitmapAttachment* attachment = attachmentOf(character)) attachment->bitmap.releasePixels();
}

int releaseUnlockedBitmaps(Movie& movie) {
  int released = 0;
  movie.dictionary.forEach([&](Character& character) {
    BitmapAttachment* attachment = attachmentOf(character);
    // A locked bitmap is being painted from, and an empty one has nothing to free; neither is
    // counted.
    if (!attachment || !attachment->bitmap.hasPixels() || attachment->bitmap.lockCount > 0) return;
    attachment->bitmap.releasePixels();
    ++released;
  });
  return released;
}

bool bitmapRefused(const Character& character) {
  const BitmapAttachment* attachment = attachmentOf(character);
  return attachment && attachment->refused;
}

}  // namespace lumora
