// The performer a slot shows once a sound lands on it: a thin facade over its body and its voice.
#pragma once

#include "engine/core/Component.h"
#include "game/data/CharacterSoundData.h"
#include "game/stage/CharacterAnimController.h"
#include "game/stage/CharacterSoundController.h"

class CharacterController : public engine::Component {
  MIXSTAGE_COMPONENT(CharacterController, "CharacterController")

 public:
  // Designer fields: the body and the voice (on the same node), then the loaded sound's index.
  engine::Handle<CharacterAnimController> _anim;
  engine::Handle<CharacterSoundController> _sound;
  int _cachedIndex = 0;

  // _anim, _sound, _cachedIndex.
  void Fields(engine::FieldVisitor& visitor) override;

  // Loads the body and the voice of `data` (null: logs an error and changes nothing).
  void SetData(const CharacterSoundData* data);
  // Skeleton shown, voice audible.
  void Appear();
  // Picture shown, voice stopped and dropped until the next SetData.
  void Disappear();
  // The verse's animation, then its voice; the voice follows the current mute volume.
  void PlayVerse1();
  void PlayVerse2();
  // Picture at volume 0; the voice keeps running silently.
  void Mute();
  // Skeleton at volume 1.
  void UnMute();
  // The voice's volume is 0.
  bool IsMuted() const { return _sound && _sound->IsMuted(); }
  // Index of the last loaded sound; 0 before the first.
  int Index() const { return _cachedIndex; }
};
