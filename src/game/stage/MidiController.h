// One of the stage's seven slots: an idle creature while empty, a highlight while a drag hovers it,
// a performer with mute, solo and remove controls once filled, and the animated release that empties it.
// It reaches the stage that holds it through SlotOwner only.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/data/CharacterSoundData.h"
#include "game/data/Enums.h"
#include "game/stage/CharacterController.h"
#include "game/stage/SlotOwner.h"

class MidiController : public engine::Component {
  MIXSTAGE_COMPONENT(MidiController, "MidiController")

 public:
  // Where the slot drops to at the start of a release, in canvas units.
  static constexpr float kDropHeight = -500;
  // Seconds of each of the release's two moves.
  static constexpr double kReleaseMoveTime = 0.5;

  // Designer fields, in declaration order (see Fields).
  ThemeEnum Theme = ThemeEnum::Theme1;
  engine::Handle<engine::RectTransform> Hitbox;
  engine::Handle<engine::Node> _goHighlight;
  engine::Handle<engine::Node> _goButtons;
  engine::Handle<engine::Node> _goMuteActive;
  engine::Handle<engine::Node> _goSoloActive;
  engine::Handle<engine::SkeletonAnimation> _idleSkeleton;
  engine::Handle<engine::RectTransform> _rtAnimation;
  engine::Handle<engine::Button> _btnMute;
  engine::Handle<engine::Button> _btnSolo;
  engine::Handle<engine::Button> _btnRemove;
  engine::Handle<engine::Button> _btnRemoveBig;
  engine::Handle<CharacterController> _characterController;
  // The stage that holds the slot, set by Init.
  engine::InterfaceHandle<SlotOwner> _levelController;
  // The last sound placed here; never cleared, so a released slot still knows it. Shared catalogue data.
  const CharacterSoundData* _cachedData = nullptr;
  float _randomHeight = 0;
  float _lowHeight = -50;
  bool _isRelease = false;
  std::vector<std::string> idleAnim{"idle_1", "idle_2", "idle_3", "idle_4", "idle_5", "idle_6", "idle_7", "idle_8"};

  // Every field above; _cachedData as the index of its sound (or null), _idleTask as whether it runs.
  void Fields(engine::FieldVisitor& visitor) override;

  // Remembers the stage and snaps to a fresh random height in [_lowHeight, 0].
  void Init(SlotOwner* levelController);
  // Puts the performer of `data` here; it joins muted while a solo is active.
  void AddCharacter(const CharacterSoundData* data);
  // Hover feedback during a drag; ignored while a performer is in place.
  void SetHighlight(bool isHighlight);
  // Mutes, drops out after `delayTime` seconds, swaps back to the idle creature and rises again, then
  // frees the palette cell and lets the stage re-check its play loop. Ignored while releasing.
  void ReleaseCharacter(float delayTime);
  // Same as ReleaseCharacter.
  void HandleRemoveCharacter(float delayTime) { ReleaseCharacter(delayTime); }
  // Button handlers.
  void ClickMute();
  void ClickSolo();
  void ClickRemove();
  // Mute or unmute the performer and set the markers; nothing on an empty slot.
  void HandleMute();
  void HandleUnMute();
  // Unmuting any slot but the soloed one ends the solo.
  void ChangeSoloStateNoNone();
  // The performer's verse, audible or not; nothing on an empty slot.
  void PlayVerse1();
  void PlayVerse2();
  // Restarts the idle task from the plain "idle" animation.
  void AnimateIdle();
  // Stops the idle task and shows the plain "idle" animation.
  void StopAnimateIdle();
  // One idle round: "idle" for 2-8 s, one random idle animation, then the next round while visible.
  engine::Task IERandomIdle();

  // A performer is in place (its node is active).
  bool HasMidi() const;
  // No release is running.
  bool IsDoneAnimation() const { return !_isRelease; }
  // The index of the last sound placed here; -1 when none ever was.
  int GetIndex() const { return _cachedData ? _cachedData->Index : -1; }
  // The running idle task.
  const engine::TaskHandle& IdleTask() const { return _idleTask; }

 protected:
  // Wires the controls and shows the empty slot with its idle creature.
  void Awake() override;

 private:
  void PlayClickFeedback();
  void MoveTo(float height, double duration, double delay, std::function<void()> done);
  void OnDropped();
  void OnReturned();
  static void SetNodeActive(const engine::Handle<engine::Node>& node, bool active);

  engine::TaskHandle _idleTask;
};
