/*
 * Builds a sound character's SoundDefinition on first request and keeps it in the character's
 * attachment slot. releaseDefinition marks the slot as holding a definition, so later calls return
 * the same object, and it is the function that deletes it.
 */
#include "sound/sound_definition.h"

#include "core/movie/character.h"
#include "core/movie/movie.h"

namespace lumora {

namespace {

void releaseDefinition(void* data) { delete static_cast<SoundDefinition*>(data); }

}  // namespace

const SoundDefinition* soundDefinitionOf(const Character& sound) {
  if (sound.kind != CharacterKind::Sound || !sound.movie || !sound.movie->buffer) return nullptr;
  auto& attachment = const_cast<CharacterAttachment&>(sound.attachment);
  // The release function pointer serves as the tag that tells a stored definition from other
  // attachments.
  if (attachment.release == releaseDefinition) return static_cast<SoundDefinition*>(attachment.data);
  if (attachment.release) return nullptr;  // someone else's attachment: not ours to replace
  auto* def = new SoundDefinition;
  def->format = sound.soundFormat;
  // The sample count is capped at INT32_MAX to fit the signed field, and a negative data length
  // becomes 0.
  def->sampleCount = int32_t(sound.sampleCount > 0x7FFFFFFFu ? 0x7FFFFFFFu : sound.sampleCount);
  def->data = sound.movie->buffer + sound.data;
  def->dataLength = sound.soundDataLength > 0 ? sound.soundDataLength : 0;
  def->seekSamples = sound.seekSamples;
  attachment.data = def;
  attachment.release = releaseDefinition;
  return def;
}

}  // namespace lumora
