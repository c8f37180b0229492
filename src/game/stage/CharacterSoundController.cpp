// The performer's voice: verse plays, stops and volume mutes on the audio manager's channels.
#include "game/stage/CharacterSoundController.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/audio/AudioManager.h"

namespace {

// Resolves two sound names to keys and plays them one at a time on a channel borrowed from the
// audio manager. SetSound has to come before a verse can play, and RemoveSound closes that gate
// again. _cachedVolume carries the mute state from one verse to the next, and stops and volume
// changes reach the channel through CachedChannel.
ESound VerseKey(std::string_view name) {
  if (auto key = SoundFromNameIgnoreCase(name)) return *key;
  engine::Log::Error("Verse sound '" + std::string(name) + "' is not a sound key; the verse stays silent.");
  return ESound::None;
}

}  // namespace

void CharacterSoundController::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_verse1ESound", _verse1ESound);
  visitor.Field("_verse2ESound", _verse2ESound);
  visitor.Field("_hasSound", _hasSound);
  visitor.Field("_cachedVolume", _cachedVolume);
  // The held channel shows as the play key of its current or last playback.
  visitor.ReadOnly("_cachedChannel", [this] {
    Framework::AudioChannel<ESound>* channel = CachedChannel();
    return channel ? engine::Json(channel->PlayKey) : engine::Json();
  });
}

void CharacterSoundController::SetSound(std::string_view verse1, std::string_view verse2) {
  _verse1ESound = VerseKey(verse1);
  _verse2ESound = VerseKey(verse2);
  _hasSound = true;
  _cachedVolume = 1;
  // A compressed verse takes milliseconds to decode: both start now on workers, so the pass that first
  // plays them, which may begin a frame after the drop, finds them ready and starts on time. (Looked
  // up without Instance(), which would make a stand-in manager where a test has none.)
  if (const auto* manager = engine::Engine::Current().scenes().FindActiveComponent<Framework::AudioManager>())
    for (ESound key : {_verse1ESound, _verse2ESound})
      if (auto clip = manager->GetSoundAudioClip(key)) clip->Prefetch();
}

void CharacterSoundController::RemoveSound() {
  _hasSound = false;
  ForceStopSound();
  // Its verses are not wanted until a performer sings them again: their samples go once their voices
  // have ended.
  if (const auto* manager = engine::Engine::Current().scenes().FindActiveComponent<Framework::AudioManager>())
    for (ESound key : {_verse1ESound, _verse2ESound})
      if (auto clip = manager->GetSoundAudioClip(key)) clip->LetGo();
}

void CharacterSoundController::PlayVerse1() { PlayVerse(_verse1ESound); }

void CharacterSoundController::PlayVerse2() { PlayVerse(_verse2ESound); }

void CharacterSoundController::PlayVerse(ESound key) {
  if (!_hasSound) return;
  // Stopping comes first because the pointer is overwritten below; the old verse could then no
  // longer be stopped or muted from here.
  ForceStopSound();
  Framework::AudioManager* manager = Framework::AudioManager::Instance();
  _channelOwner = manager;
  // A muted performer still starts its verse, at volume 0, so a later UnMute only has to raise the
  // volume.
  _cachedChannel = manager->PlaySound(key, _cachedVolume, 0, false, true, kVerseTimeStop);
  _channelGeneration = _cachedChannel ? _cachedChannel->Generation : 0;
}

Framework::AudioChannel<ESound>* CharacterSoundController::CachedChannel() const {
  // The owner is tested first, since the channel may be read only while its manager lives. A
  // generation mismatch means the channel has moved on: with 5 stored and 6 on the channel, the
  // result is null and another user's sound is left alone.
  if (!_channelOwner || !_cachedChannel || _cachedChannel->Generation != _channelGeneration) return nullptr;
  return _cachedChannel;
}

void CharacterSoundController::ForceStopSound() {
  if (Framework::AudioChannel<ESound>* channel = CachedChannel()) channel->Stop();
  _cachedChannel = nullptr;
  _channelOwner.reset();
}

void CharacterSoundController::Mute() {
  _cachedVolume = 0;
  ApplyVolume();
}

void CharacterSoundController::UnMute() {
  _cachedVolume = 1;
  ApplyVolume();
}

void CharacterSoundController::ApplyVolume() {
  Framework::AudioChannel<ESound>* channel = CachedChannel();
  if (!channel) return;
  if (engine::AudioSource* source = channel->Source.get()) source->set_volume(_cachedVolume);
}
