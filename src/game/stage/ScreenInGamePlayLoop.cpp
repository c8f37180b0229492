// The stage's play loop: one pass after another, every performer's verse started on the same frame,
// the cycle indicator and the speakers that go with it, the pass counters (rating prompt, the ad
// gate), the ad break after a full cycle, and starting and stopping as performers come and go.
#include "game/stage/ScreenInGame.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/stage/StageEvents.h"
#include "game/ui/AdCalls.h"
#include "game/ui/BreakAdsPopup.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/UIManager.h"

void ScreenInGame::StartPlayLoop(float delay) { _playLoopTask = StartTask(IEPlayLoop(delay)); }

engine::Task ScreenInGame::IEPlayLoop(float delay) {
  co_await engine::Wait(delay);
  ActiveSpeaker(true);
  engine::Prefs& prefs = engine().prefs();
  prefs.SetInt(kCountRateKey, prefs.GetInt(kCountRateKey, 0) + 1);
  StageEvents::Of(engine()).Record("pass", [&] {
    return engine::Json{{"verse", _isPlayVerse1 ? 2 : 1}, {"count_rate", prefs.GetInt(kCountRateKey, 0)}};
  });

  // Every slot starts its verse in this one frame, so every voice begins on the same output sample.
  if (!_isPlayVerse1) {
    _isPlayVerse1 = true;
    for (auto& slot : _midiControllerList)
      if (slot) slot->PlayVerse1();
    ResetCycle();
    if (_imgCycle) {
      _imgCycle->fill_amount = 0;
      engine::TweenFillAmount(_imgCycle.get(), 1, _cycleTime).SetEase(engine::Ease::Linear);
    }
  } else {
    _isPlayVerse1 = false;
    for (auto& slot : _midiControllerList)
      if (slot) slot->PlayVerse2();
    ResetCycle();
    if (_imgCycle) {
      _imgCycle->fill_amount = 1;
      engine::TweenFillAmount(_imgCycle.get(), 0, _cycleTime).SetEase(engine::Ease::Linear);
      engine().tweens().RotateLocalZBy(_imgCycle->node(), -360, _cycleTime).SetEase(engine::Ease::Linear);
    }
  }
  CheckPassCounters(prefs.GetInt(kCountRateKey, 0));

  co_await engine::Wait(_cycleTime);
  // After a verse-2 pass a full cycle is complete: the ad break may pause the loop here.
  if (_isPlayVerse1) StartPlayLoop(0);
  else CheckShowBreakAds();
}

void ScreenInGame::CheckPassCounters(int countRate) {
  // Exact readings, so each comes once over the installation's life.
  if (countRate == kRatePopupPass) UIManager::Instance()->ShowPopup<RateUsPopup>();
  if (countRate == kDoneAdsPass) AdCalls::SetDone();
}

void ScreenInGame::CheckShowBreakAds() {
  if (!AdCalls::CanShowInterstitial()) {
    StartPlayLoop(0);
    return;
  }
  // The loop pauses: the verse-2 voices run out and the speakers keep playing under the popup.
  _isPlaying = false;
  RecordLoop("pause", "ad break");
  ShowNative(false);
  AdCalls::HideBanner();
  UIManager::Instance()->ShowPopup<BreakAdsPopup>();
}

void ScreenInGame::BackFromBreakAds() {
  ShowNative(true);
  if (!HasAnyMidi() || _isPlaying) return;
  _isPlaying = true;
  _playLoopTask.Stop();
  RecordLoop("start", "back from the ad break");
  StartPlayLoop(0);
}

void ScreenInGame::UpdateListCharacter() {
  if (!HasAnyMidi()) {
    if (_isPlaying || _playLoopTask.IsRunning()) RecordLoop("stop", "empty");
    _playLoopTask.Stop();
    ActiveSpeaker(false);
    ClearIndicator();
    _isPlaying = false;
    SoloIndex = -1;
    return;
  }
  if (_isPlaying) return;
  _isPlaying = true;
  _playLoopTask.Stop();
  RecordLoop("start", "first performer");
  StartPlayLoop(float(kFirstPassDelay));
}

bool ScreenInGame::HasAnyMidi() const {
  for (auto& slot : _midiControllerList)
    if (slot && slot->HasMidi()) return true;
  return false;
}

void ScreenInGame::RemoveAllMidi() {
  if (_isPlaying || _playLoopTask.IsRunning()) RecordLoop("stop", "reset");
  _playLoopTask.Stop();
  for (size_t i = 0; i < _midiControllerList.size(); ++i)
    if (MidiController* slot = _midiControllerList[i].get()) slot->ReleaseCharacter(float(i) * kResetStagger);
  _isPlaying = false;
  ActiveSpeaker(false);
  ClearIndicator();
  SoloIndex = -1;
}

void ScreenInGame::ResetCycle() {
  engine::Image* image = _imgCycle.get();
  if (!image) return;
  engine().tweens().Kill(image);
  engine().tweens().Kill(image->node());
  image->node()->local_euler = {};
}

void ScreenInGame::ClearIndicator() {
  ResetCycle();
  if (_imgCycle) _imgCycle->fill_amount = 0;
}

void ScreenInGame::ActiveSpeaker(bool active) {
  if (!_speaker1) return;
  const bool playing = _speaker1->current_animation() == "Play";
  if (active == playing) return;
  const char* name = active ? "Play" : "Idle";
  _speaker1->SetAnimation(name, true);
  if (_speaker2) _speaker2->SetAnimation(name, true);
}

void ScreenInGame::RecordLoop(const char* kind, const char* why) {
  StageEvents::Of(engine()).Record("loop", [&] { return engine::Json{{"kind", kind}, {"why", why}}; });
}
