// The performer's voice: its two verses played as timed sounds on a pooled channel, muted by volume so
// a muted voice keeps running in step with the others.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "game/audio/AudioChannel.h"
#include "game/audio/AudioManager.h"
#include "game/data/Enums.h"

class CharacterSoundController : public engine::Component {
  MIXSTAGE_COMPONENT(CharacterSoundController, "CharacterSoundController")

 public:
  // How long a verse may sound before its channel cuts it, in seconds.
  static constexpr float kVerseTimeStop = 7;

  // _verse1ESound, _verse2ESound, _hasSound, _cachedVolume, _cachedChannel (its play key, or null).
  void Fields(engine::FieldVisitor& visitor) override;

  // Takes the verse keys by member name, ignoring letter case (an unknown name logs an error and
  // leaves that verse silent), and makes the voice audible. A previous performer's channel is kept.
  // Both verse clips start decoding on workers, so their first play does not wait for the decoder.
  void SetSound(std::string_view verse1, std::string_view verse2);
  // Drops the voice: verses are ignored until the next SetSound, and the channel is stopped.
  void RemoveSound();
  // Stops the last verse and starts this one from its start at the current volume, cut after 7 s.
  void PlayVerse1();
  void PlayVerse2();
  // Stops the held channel, if any, and lets it go.
  void ForceStopSound();
  // Volume 0 (or 1) from now on, applied at once to the verse that is playing.
  void Mute();
  void UnMute();
  bool HasSound() const { return _hasSound; }
  bool IsMuted() const { return _cachedVolume == 0; }
  // The channel of the verse started last while it is still this performer's: null when none is held,
  // and null once anyone else stopped the channel or played on it.
  Framework::AudioChannel<ESound>* CachedChannel() const;

 protected:
  // A performer that goes away with its slot (a theme rebuild) gives its channel back.
  void OnDestroy() override { ForceStopSound(); }

 private:
  void PlayVerse(ESound key);
  void ApplyVolume();

  ESound _verse1ESound = ESound::None;
  ESound _verse2ESound = ESound::None;
  bool _hasSound = false;
  float _cachedVolume = 1;
  // Owned by the audio manager, which keeps every channel as long as it lives; read only while
  // _channelOwner does.
  Framework::AudioChannel<ESound>* _cachedChannel = nullptr;
  engine::Handle<Framework::AudioManager> _channelOwner;
  // The channel's generation right after this performer's play (see AudioChannel::Generation).
  uint64_t _channelGeneration = 0;
};
