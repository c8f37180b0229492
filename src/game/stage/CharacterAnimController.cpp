// The performer's body: skeleton rebuilds, the muted picture and the verse animations.
#include "game/stage/CharacterAnimController.h"

#include "engine/anim/SkeletonJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace {

// Swaps the performer between two views, skeleton and still picture, by toggling their nodes, so
// Enable and Disable leave exactly one switched on when both handles are set. SetData fills both
// views but only hides the picture; the skeleton's node keeps its state until Enable or Disable is
// called. Verse animations go to the skeleton whichever view is showing.
void SetNodeActive(engine::Component* component, bool active) {
  if (component) component->node()->SetActive(active);
}

}  // namespace

void CharacterAnimController::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_characterSkeleton", _characterSkeleton);
  visitor.Field("_imgDisableCharacter", _imgDisableCharacter);
}

void CharacterAnimController::SetData(const SpriteRef& sprite, const SkeletonDataRef& skeletonDataAsset) {
  if (engine::SkeletonAnimation* skeleton = _characterSkeleton.get()) {
    // A performer without a body is a catalogue error; the loader has already logged why.
    std::shared_ptr<const engine::SkeletonData> data;
    // With an empty reference `data` stays null and is still handed on, so the previous
    // performer's body is not kept.
    if (!skeletonDataAsset.empty()) data = engine::LoadSkeletonAsset(engine().resources(), skeletonDataAsset.Path);
    skeleton->SetData(std::move(data));
  }
  engine::Image* picture = _imgDisableCharacter.get();
  if (!picture) return;
  picture->node()->SetActive(false);
  picture->sprite = sprite.Path;
  // Has to follow the sprite assignment, because the size is taken from the current sprite.
  picture->SetNativeSize();
}

void CharacterAnimController::Enable() {
  SetNodeActive(_characterSkeleton.get(), true);
  SetNodeActive(_imgDisableCharacter.get(), false);
}

void CharacterAnimController::Disable() {
  SetNodeActive(_characterSkeleton.get(), false);
  SetNodeActive(_imgDisableCharacter.get(), true);
}

void CharacterAnimController::PlayVerse1Anim() {
  if (_characterSkeleton) _characterSkeleton->SetAnimation("Sound_1", false);
}

void CharacterAnimController::PlayVerse2Anim() {
  if (_characterSkeleton) _characterSkeleton->SetAnimation("Sound_2", false);
}
