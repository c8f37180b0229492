// The performer's body: its skeleton animation while audible, a still picture while muted.
#pragma once

#include <memory>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "game/data/ContentRef.h"

class CharacterAnimController : public engine::Component {
  MIXSTAGE_COMPONENT(CharacterAnimController, "CharacterAnimController")

 public:
  // Designer fields: the animated body and the still picture shown instead of it while muted.
  engine::Handle<engine::SkeletonAnimation> _characterSkeleton;
  engine::Handle<engine::Image> _imgDisableCharacter;

  // _characterSkeleton, _imgDisableCharacter.
  void Fields(engine::FieldVisitor& visitor) override;

  // Rebuilds the skeleton from `skeletonDataAsset` (a missing asset logs an error and clears it),
  // hides the picture and gives it `sprite` at the picture's own pixel size.
  void SetData(const SpriteRef& sprite, const SkeletonDataRef& skeletonDataAsset);
  // Skeleton shown, picture hidden.
  void Enable();
  // Skeleton hidden, picture shown.
  void Disable();
  // "Sound_1" / "Sound_2" from their start, not looping; also while the skeleton is hidden, so an
  // unmute shows it in step.
  void PlayVerse1Anim();
  void PlayVerse2Anim();
  // The performer has no idle animation of its own.
  void PlayIdleAnim() {}
  // Same as Disable.
  void HandleMute() { Disable(); }
  // Same as Enable.
  void HandleUnMute() { Enable(); }
};
