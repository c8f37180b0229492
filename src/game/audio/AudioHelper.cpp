// The shortcuts read the player's settings from the user record through the data manager.
#include "game/audio/AudioHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/audio/AudioManager.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

namespace Framework {
namespace {

// The user record holder; a scene without one plays as a new record would (everything on).
UserData* User() {
  UserData* user = DataManager::Instance()->GetData<UserData>();
  if (!user) engine::Log::Warning("AudioHelper: no UserData record holder; music and sound count as on");
  return user;
}

}  // namespace

void AudioHelper::PlaySound(ESound soundKey, float volume, float delay, bool isLoop, bool isSetTimeStop,
                            float timeStop) {
  UserData* user = User();
  // A missing record holder passes this test, so the sound plays. The setting is read only here,
  // when a play starts, so sounds already running are left alone.
  if (user && !user->HasSound()) return;
  // The returned channel is dropped, so a looping or timed sound started through this shortcut is
  // ended by key with StopSound.
  AudioManager::Instance()->PlaySound(soundKey, volume, delay, isLoop, isSetTimeStop, timeStop);
}

void AudioHelper::PlayMusic(EMusic key) {
  UserData* user = User();
  if (user && !user->HasMusic()) return;
  AudioManager::Instance()->PlayMusic(key, 1);
}

void AudioHelper::PlaySoundIfNotPlaying(ESound soundKey) {
  AudioManager* manager = AudioManager::Instance();
  // A timed sound past its limit still holds its channel, so it keeps blocking this play until
  // something stops it.
  if (manager->IsSoundPlaying(soundKey)) return;
  manager->PlaySound(soundKey, 1, 0, false, false, 0);
}

void AudioHelper::PlayRandomSound(std::span<const ESound> sounds) {
  if (sounds.empty()) {
    engine::Log::Error("AudioHelper: PlayRandomSound was given no sounds to pick from");
    return;
  }
  // The upper bound is exclusive: three sounds give a pick of 0, 1 or 2. The empty check above
  // keeps the range from being 0 to 0.
  const int pick = engine::Random::Shared().Range(0, static_cast<int>(sounds.size()));
  AudioManager::Instance()->PlaySound(sounds[pick], 1, 0, false, false, 0);
}

void AudioHelper::StopSound(ESound soundKey) { AudioManager::Instance()->StopSound(soundKey); }

void AudioHelper::StopMusic(EMusic key) { AudioManager::Instance()->StopMusic(key); }

}  // namespace Framework
