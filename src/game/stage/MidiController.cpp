// The slot's states: empty and idling, hovered, live, muted, soloed, and its two-step release.
#include "game/stage/MidiController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"

namespace {

// Clears the listeners before adding its own, so wiring a button a second time cannot make one
// click run the handler twice.
void WireButton(engine::Button* button, std::function<void()> handler) {
  if (!button) return;
  button->on_click.RemoveAllListeners();
  button->on_click.AddListener(std::move(handler));
}

}  // namespace

void MidiController::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("Theme", Theme);
  visitor.Field("Hitbox", Hitbox);
  visitor.Field("_goHighlight", _goHighlight);
  visitor.Field("_goButtons", _goButtons);
  visitor.Field("_goMuteActive", _goMuteActive);
  visitor.Field("_goSoloActive", _goSoloActive);
  visitor.Field("_idleSkeleton", _idleSkeleton);
  visitor.Field("_rtAnimation", _rtAnimation);
  visitor.Field("_btnMute", _btnMute);
  visitor.Field("_btnSolo", _btnSolo);
  visitor.Field("_btnRemove", _btnRemove);
  visitor.Field("_btnRemoveBig", _btnRemoveBig);
  visitor.Field("_characterController", _characterController);
  visitor.Field("_levelController", _levelController);
  // The shared record shows as its sound's index.
  visitor.ReadOnly("_cachedData", [this] { return _cachedData ? engine::Json(_cachedData->Index) : engine::Json(); });
  visitor.Field("_randomHeight", _randomHeight);
  visitor.Field("_lowHeight", _lowHeight);
  visitor.ReadOnly("_idleTask", [this] { return engine::Json(_idleTask.IsRunning()); });
  visitor.Field("_isRelease", _isRelease);
  visitor.Field("idleAnim", idleAnim);
}

void MidiController::SetNodeActive(const engine::Handle<engine::Node>& node, bool active) {
  if (node) node->SetActive(active);
}

void MidiController::Awake() {
  WireButton(_btnMute.get(), [this] { ClickMute(); });
  WireButton(_btnSolo.get(), [this] { ClickSolo(); });
  WireButton(_btnRemove.get(), [this] { ClickRemove(); });
  WireButton(_btnRemoveBig.get(), [this] { ClickRemove(); });
  if (_characterController) _characterController->node()->SetActive(false);
  SetNodeActive(_goHighlight, false);
  if (_idleSkeleton) _idleSkeleton->node()->SetActive(true);
  AnimateIdle();
  SetNodeActive(_goButtons, false);
  SetNodeActive(_goMuteActive, false);
  SetNodeActive(_goSoloActive, false);
}

// Reads the performer node's own flag, not the hierarchy's, so hiding a parent does not make a
// filled slot count as empty.
bool MidiController::HasMidi() const { return _characterController && _characterController->node()->active_self(); }

void MidiController::MoveTo(float height, double duration, double delay, std::function<void()> done) {
  engine::RectTransform* rect = _rtAnimation.get();
  if (!rect) {
    // `done` still runs when there is nothing to move. A release is chained through these
    // callbacks, and without the call _isRelease would stay set and the slot would refuse every
    // later release.
    engine::Log::Error("MidiController: no _rtAnimation to move.");
    if (done) done();
    return;
  }
  auto tween = engine().tweens().FloatTo(
      rect, [rect] { return rect->anchored_position.y; }, [rect](float y) { rect->anchored_position.y = y; }, height,
      duration);
  if (delay > 0) tween.SetDelay(delay);
  if (done) tween.OnComplete(std::move(done));
}

void MidiController::Init(SlotOwner* levelController) {
  _levelController = levelController;
  _randomHeight = engine::Random::Shared().Range(_lowHeight, 0.0f);
  MoveTo(_randomHeight, 0, 0, nullptr);
}

// Stops the old task first, so two chains of idle rounds never drive the same skeleton.
void MidiController::AnimateIdle() {
  _idleTask.Stop();
  _idleTask = StartTask(IERandomIdle());
}

void MidiController::StopAnimateIdle() {
  _idleTask.Stop();
  if (_idleSkeleton) _idleSkeleton->SetAnimation("idle", true);
}

engine::Task MidiController::IERandomIdle() {
  if (_idleSkeleton) _idleSkeleton->SetAnimation("idle", true);
  co_await engine::Wait(engine::Random::Shared().Range(2.0f, 8.0f));
  float length = 0;
  if (!idleAnim.empty() && _idleSkeleton) {
    const std::string& name = idleAnim[engine::Random::Shared().Range(0, int(idleAnim.size()))];
    _idleSkeleton->SetAnimation(name, false);
    length = _idleSkeleton->Duration(name);
  }
  co_await engine::Wait(0.05);
  // The two waits add up to the animation's length: 1.2 s is waited as 0.05 and then 1.15.
  co_await engine::Wait(double(length) - 0.05);
  // Each round is a new task stored in _idleTask, so a Stop reaches the round now running. A
  // hidden creature ends the chain, and AnimateIdle has to start it again.
  if (_idleSkeleton && _idleSkeleton->node()->active_in_hierarchy()) _idleTask = StartTask(IERandomIdle());
}

void MidiController::SetHighlight(bool isHighlight) {
  if (HasMidi()) return;
  SetNodeActive(_goHighlight, isHighlight);
  if (_idleSkeleton) _idleSkeleton->node()->SetActive(!isHighlight);
  if (isHighlight) StopAnimateIdle();
  else AnimateIdle();
}

void MidiController::AddCharacter(const CharacterSoundData* data) {
  if (!data || !_characterController) {
    engine::Log::Error("MidiController.AddCharacter: no sound record or no performer.");
    return;
  }
  // The record is stored before the mute state is chosen below, because HandleUnMute compares this
  // slot's GetIndex with the solo.
  _cachedData = data;
  _characterController->SetData(data);
  // From here HasMidi is true. HandleMute and HandleUnMute return early without it, so activation
  // must come before them.
  _characterController->node()->SetActive(true);
  _characterController->Appear();
  SetNodeActive(_goHighlight, false);
  if (_idleSkeleton) _idleSkeleton->node()->SetActive(false);
  StopAnimateIdle();
  SetNodeActive(_goButtons, true);
  if (SlotOwner* stage = _levelController.get(); stage && stage->SoloSound() >= 0) HandleMute();
  else HandleUnMute();
}

// Clears the solo marker but leaves the stage's solo index alone; ClickSolo relies on this when it
// mutes every slot before choosing the new solo.
void MidiController::HandleMute() {
  if (!HasMidi()) return;
  _characterController->Mute();
  SetNodeActive(_goMuteActive, true);
  SetNodeActive(_goSoloActive, false);
}

void MidiController::HandleUnMute() {
  if (!HasMidi()) return;
  _characterController->UnMute();
  SetNodeActive(_goMuteActive, false);
  SetNodeActive(_goSoloActive, false);
  ChangeSoloStateNoNone();
}

// With sound 4 soloed, unmuting the slot of sound 2 calls HandleUnMute on slot 4. That nested call
// returns here at once because its index equals the solo, so the recursion ends after one step,
// and then the solo becomes -1. Without a solo, GetSoloMidi gives null and -1 is simply written
// again.
void MidiController::ChangeSoloStateNoNone() {
  SlotOwner* stage = _levelController.get();
  if (!stage || GetIndex() == stage->SoloSound()) return;
  if (MidiController* solo = stage->GetSoloMidi()) solo->HandleUnMute();
  stage->SetSoloSound(-1);
}

void MidiController::PlayClickFeedback() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  Framework::VibrationManager::Instance()->Haptic(Framework::VibrationManager::EHapticType::LightImpact);
}

void MidiController::ClickMute() {
  if (!HasMidi()) return;
  PlayClickFeedback();
  if (!_characterController->IsMuted()) HandleMute();
  else HandleUnMute();
}

void MidiController::ClickSolo() {
  PlayClickFeedback();
  SlotOwner* stage = _levelController.get();
  if (!stage) return;
  if (GetIndex() != stage->SoloSound()) {
    stage->MuteAllMidi();
    // The new solo is recorded before HandleUnMute. In the other order ChangeSoloStateNoNone would
    // see a different solo, unmute that slot and reset the index to -1.
    stage->SetSoloSound(GetIndex());
    HandleUnMute();
    SetNodeActive(_goMuteActive, false);
    // Set after HandleUnMute, which switches the solo marker off.
    SetNodeActive(_goSoloActive, true);
    return;
  }
  // Unmuting the first filled slot that is not the solo already ends the solo through
  // ChangeSoloStateNoNone. If the soloed performer is alone on the stage, no slot does that, so
  // the index is reset explicitly afterwards.
  stage->UnMuteAllMidi();
  stage->SetSoloSound(-1);
}

void MidiController::ClickRemove() {
  PlayClickFeedback();
  if (!HasMidi()) return;
  SetNodeActive(_goButtons, false);
  ReleaseCharacter(0);
  SetNodeActive(_goHighlight, false);
  AnimateIdle();
  // The markers are cleared after ReleaseCharacter, because its HandleMute switches the mute
  // marker on.
  SetNodeActive(_goMuteActive, false);
  SetNodeActive(_goSoloActive, false);
}

// The performer falls silent at once, even when the drop is delayed, and _isRelease covers the
// delay too. With a delay of 0.6 s the slot settles after 0.6 + 0.5 + 0.5 = 1.6 s. An empty slot
// goes through the same motion.
void MidiController::ReleaseCharacter(float delayTime) {
  if (_isRelease) return;
  SetNodeActive(_goButtons, false);
  HandleMute();
  _isRelease = true;
  MoveTo(kDropHeight, kReleaseMoveTime, delayTime, [this] { OnDropped(); });
}

// The swap happens at the bottom of the drop. HasMidi turns false here, but IsDoneAnimation stays
// false until OnReturned, so an empty slot is not yet a settled one.
void MidiController::OnDropped() {
  if (_characterController) {
    _characterController->node()->SetActive(false);
    _characterController->Disappear();
  }
  if (_idleSkeleton) _idleSkeleton->node()->SetActive(true);
  AnimateIdle();
  _randomHeight = engine::Random::Shared().Range(_lowHeight, 0.0f);
  MoveTo(_randomHeight, kReleaseMoveTime, 0, [this] { OnReturned(); });
}

void MidiController::OnReturned() {
  // Cleared before the stage is told, so its handler already finds this slot settled.
  _isRelease = false;
  if (SlotOwner* stage = _levelController.get())
    stage->OnSlotReleased(_characterController ? _characterController->Index() : 0);
}

// HasMidi stays true while the performer drops, so a slot being released still receives its verses
// until OnDropped.
void MidiController::PlayVerse1() {
  if (HasMidi()) _characterController->PlayVerse1();
}

void MidiController::PlayVerse2() {
  if (HasMidi()) _characterController->PlayVerse2();
}
