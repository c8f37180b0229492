// The performer facade: forwards the slot's calls to the body first, then the voice.
#include "game/stage/CharacterController.h"

#include "engine/core/Log.h"

// Drives body and voice as a pair, each skipped when its handle is unset, so one still works
// without the other. SetData comes first; Appear, the verse calls and the mute changes then act on
// what it loaded, until Disappear drops the voice.
void CharacterController::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_anim", _anim);
  visitor.Field("_sound", _sound);
  visitor.Field("_cachedIndex", _cachedIndex);
}

void CharacterController::SetData(const CharacterSoundData* data) {
  if (!data) {
    engine::Log::Error("CharacterController.SetData: no sound record.");
    return;
  }
  if (_anim) _anim->SetData(data->StandBySprite, data->SkeletonData);
  if (_sound) _sound->SetSound(data->verse1Sound, data->verse2Sound);
  _cachedIndex = data->Index;
}

void CharacterController::Appear() {
  if (_anim) _anim->Enable();
  if (_sound) _sound->UnMute();
}

// Leaves _cachedIndex alone, so Index still names the removed sound when the slot reports it at
// the end of its release.
void CharacterController::Disappear() {
  if (_anim) _anim->Disable();
  if (_sound) _sound->RemoveSound();
}

void CharacterController::PlayVerse1() {
  if (_anim) _anim->PlayVerse1Anim();
  if (_sound) _sound->PlayVerse1();
}

void CharacterController::PlayVerse2() {
  if (_anim) _anim->PlayVerse2Anim();
  if (_sound) _sound->PlayVerse2();
}

void CharacterController::Mute() {
  if (_anim) _anim->Disable();
  if (_sound) _sound->Mute();
}

void CharacterController::UnMute() {
  if (_anim) _anim->Enable();
  if (_sound) _sound->UnMute();
}
