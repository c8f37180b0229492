// Static shortcuts to the audio manager for the game's screens; the plain plays honour the player's
// music and sound settings.
#pragma once

#include <span>

#include "game/data/Enums.h"

namespace Framework {

class AudioHelper {
 public:
  // The manager's PlaySound, only while the player's sound setting is on.
  static void PlaySound(ESound soundKey, float volume = 1, float delay = 0, bool isLoop = false,
                        bool isSetTimeStop = false, float timeStop = 0);
  // The manager's PlayMusic at full volume, only while the player's music setting is on.
  static void PlayMusic(EMusic key);
  // Plays the sound once unless a channel already has it; ignores the setting.
  static void PlaySoundIfNotPlaying(ESound soundKey);
  // Plays one of the keys, picked uniformly with the engine-wide generator; ignores the setting.
  // An empty list logs an error and plays nothing.
  static void PlayRandomSound(std::span<const ESound> sounds);
  // The manager's StopSound(soundKey).
  static void StopSound(ESound soundKey);
  // The manager's StopMusic(key).
  static void StopMusic(EMusic key);
};

}  // namespace Framework
