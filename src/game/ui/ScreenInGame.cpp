// The stage screen: theme loading, the palette, the play loop, the indicator, mute and solo fan-out,
// the drag-and-drop tests, the four buttons and the loop's interruptions (rating prompt, ad break).
#include "game/ui/ScreenInGame.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RectUtility.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/ads/MRECCollapManager.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/stage/DumpFields.h"
#include "game/stage/NodePlacement.h"
#include "game/ui/AdCalls.h"
#include "game/ui/BreakAdsPopup.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/StageEvents.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/TutorialPopup.h"
#include "game/ui/UIManager.h"

namespace {

// Returns null, after logging it, when the data manager has no such config, so every caller has to
// test the result.
const CharacterConfigSO* Catalogue() {
  const CharacterConfigSO* config = DataManager::Instance()->GetConfig<CharacterConfigSO>();
  if (!config) engine::Log::Error("ScreenInGame: no CharacterConfigSO in the data manager.");
  return config;
}

}  // namespace

void ScreenInGame::Fields(engine::FieldVisitor& visitor) {
  ScreenBase::Fields(visitor);
  visitor.Field("_cellItem", _cellItem);
  visitor.Field("_soundUIItemList", _soundUIItemList);
  visitor.Field("_midiControllerTemplates", _midiControllerTemplates);
  visitor.Field("_midiControllerList", _midiControllerList);
  visitor.Field("_midiPositions", _midiPositions);
  visitor.Field("_goNative", _goNative);
  visitor.Field("_btnHome", _btnHome);
  visitor.Field("_btnTutorial", _btnTutorial);
  visitor.Field("_btnSetting", _btnSetting);
  visitor.Field("_btnReset", _btnReset);
  visitor.Field("_imgCycle", _imgCycle);
  visitor.Field("_imgBG", _imgBG);
  visitor.Field("_speaker1", _speaker1);
  visitor.Field("_speaker2", _speaker2);
  // The loop task is reported as a computed running flag through VisitReadOnly, where the other
  // members are passed themselves.
  VisitReadOnly(visitor, "_playLoopTask", [this] { return engine::Json(_playLoopTask.IsRunning()); });
  visitor.Field("_isPlaying", _isPlaying);
  visitor.Field("_isPlayVerse1", _isPlayVerse1);
  visitor.Field("SoloIndex", SoloIndex);
  visitor.Field("_currentTheme", _currentTheme);
  visitor.Field("_cycleTime", _cycleTime);
}

void ScreenInGame::OnInit(UIManager* uiManager) {
  ScreenBase::OnInit(uiManager);
  if (_cellItem && _cellItem->node()->active_self()) _cellItem->node()->SetActive(false);
  _isPlaying = false;
  _isPlayVerse1 = false;
  auto wire = [](engine::Button* button, std::function<void()> handler) {
    if (!button) return;
    // Old listeners go first, so a second OnInit cannot leave a button running its handler twice
    // per click.
    button->on_click.RemoveAllListeners();
    button->on_click.AddListener(std::move(handler));
  };
  wire(_btnHome.get(), [this] { ClickHome(); });
  wire(_btnTutorial.get(), [this] { ClickTutorial(); });
  wire(_btnSetting.get(), [this] { ClickSetting(); });
  wire(_btnReset.get(), [this] { ClickReset(); });
  if (_imgCycle) engine::TweenFillAmount(_imgCycle.get(), 0, 0);
  // Gives the stage a set of slots before any theme is picked. When ThumbSelectScreen later sets a
  // theme, LoadListMidi reuses these slots if it is the same one and rebuilds them if not.
  SetTheme(ThemeEnum::Theme1);
}

// The theme must be set before this runs, because LoadSoundList fills the palette from
// _currentTheme. ThumbSelectScreen::OpenTheme keeps that order: SetTheme first, then OnShow.
void ScreenInGame::OnShow() {
  ScreenBase::OnShow();
  GamePortrait::MRECCollapManager::Instance()->ShowCollap();
  if (_goNative) _goNative->SetActive(true);
  ActiveSpeaker(false);
  LoadSoundList();
}

void ScreenInGame::OnHide() {
  ScreenBase::OnHide();
  if (_goNative) _goNative->SetActive(false);
}

// _currentTheme is stored first because LoadListMidi picks the slots by it, and the event is
// raised last, after the slots have been reloaded. An empty bgSprite keeps the background as it
// is.
void ScreenInGame::SetTheme(ThemeEnum theme, const std::string& bgSprite) {
  _currentTheme = theme;
  if (!bgSprite.empty() && _imgBG) _imgBG->sprite = bgSprite;
  LoadListMidi();
  OnThemeChange.Raise(_currentTheme);
}

void ScreenInGame::LoadListMidi() {
  // Both branches below index the anchors from 0 to kSlotCount - 1, so a shorter list has to stop
  // here.
  if (_midiPositions.size() < kSlotCount) {
    engine::Log::Error("ScreenInGame: fewer than seven slot anchors; the slots are not placed.");
    return;
  }
  // The rebuild further down clones every slot from one template, so the first slot's theme can
  // speak for the whole list.
  MidiController* first = _midiControllerList.empty() ? nullptr : _midiControllerList.front().get();
  if (first && first->Theme == _currentTheme && _midiControllerList.size() >= kSlotCount) {
    for (int i = 0; i < kSlotCount; ++i) {
      MidiController* slot = _midiControllerList[i].get();
      if (!slot || !_midiPositions[i]) continue;
      // Kept slots are moved to their anchor's laid-out position and stay under their present
      // parent; only rebuilt slots are attached to the anchors.
      PlaceWorld(slot->node(), LaidOutPosition(_midiPositions[i].get()));
      slot->node()->SetActive(true);
      slot->Init(this);
    }
    return;
  }

  // The template is looked up before anything is destroyed, so a theme that has none leaves the
  // previous slots standing.
  MidiController* source = nullptr;
  for (auto& candidate : _midiControllerTemplates)
    if (candidate && candidate->Theme == _currentTheme) {
      source = candidate.get();
      break;
    }
  if (!source) {
    engine::Log::Error("ScreenInGame: no slot template for theme " + std::string(NameOf(_currentTheme)) + ".");
    return;
  }
  for (auto& slot : _midiControllerList)
    if (slot) engine::DestroyImmediate(slot->node());
  _midiControllerList.clear();
  for (int i = 0; i < kSlotCount; ++i) {
    engine::Node* copy = engine::Instantiate(*source->node(), source->node()->parent());
    MidiController* slot = copy ? copy->GetComponent<MidiController>() : nullptr;
    if (!slot) continue;
    _midiControllerList.emplace_back(slot);
    copy->set_name(std::to_string(i));  // list elements are named by their index in node paths
    // Attached to the anchor first and then placed with an empty offset, so the copy lands on the
    // anchor wherever the template stood.
    copy->SetParent(_midiPositions[i].get());
    PlaceLocal(copy, {});
    copy->SetActive(true);
    slot->Init(this);
  }
}

// Cells are filled by position. With 20 cells and 18 sounds the last two cells get null and hide
// themselves; with 22 sounds the last two have no cell, and only the warning tells. Without a
// catalogue the list is empty and the whole palette hides.
void ScreenInGame::LoadSoundList() {
  const CharacterConfigSO* config = Catalogue();
  std::vector<const CharacterSoundData*> sounds;
  if (config) sounds = config->GetAllDataTheme(_currentTheme);
  if (sounds.size() > _soundUIItemList.size())
    engine::Log::Warning("ScreenInGame: the palette has fewer cells than the theme has sounds.");
  for (size_t i = 0; i < _soundUIItemList.size(); ++i) {
    SoundUIItem* cell = _soundUIItemList[i].get();
    if (!cell) continue;
    cell->SetData(i < sounds.size() ? sounds[i] : nullptr);
  }
}

// Each call replaces the stored handle, so a caller that may interrupt a waiting pass has to stop
// that one first. IEPlayLoop calls this as its own last step and has nothing to stop.
void ScreenInGame::StartPlayLoop(float delay) { _playLoopTask = StartTask(IEPlayLoop(delay)); }

// Plays one pass, which is one verse: it waits, starts the voices, runs the indicator for
// _cycleTime and then chains to the next pass. Each pass is a task of its own, and _playLoopTask
// holds the latest, so that is the handle to stop.
engine::Task ScreenInGame::IEPlayLoop(float delay) {
  co_await engine::Wait(delay);
  ActiveSpeaker(true);
  engine::Prefs& prefs = engine().prefs();
  // Raised before the voices start and read back for CheckPassCounters below, so a counter that
  // began at 0 is checked as 1 in the first pass.
  prefs.SetInt(kCountRateKey, prefs.GetInt(kCountRateKey, 0) + 1);
  // Recorded before the flag flips: here a false _isPlayVerse1 still means that verse 1 is about
  // to start.
  StageEvents::Of(engine()).Record("pass", [&] {
    return engine::Json{{"verse", _isPlayVerse1 ? 2 : 1}, {"count_rate", prefs.GetInt(kCountRateKey, 0)}};
  });

  // Every slot starts its verse in this one frame, so every voice begins on the same output sample.
  if (!_isPlayVerse1) {
    // From here the flag names the verse now sounding, true for verse 1 and false for verse 2, and
    // the next pass plays the other one. The test after the wait relies on this.
    _isPlayVerse1 = true;
    for (auto& slot : _midiControllerList)
      if (slot) slot->PlayVerse1();
    // The old tweens must be gone before fill_amount is set, or the last pass's tween could
    // overwrite the new starting value.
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
      // Verse 2 empties the ring that verse 1 filled and turns it once at the same time.
      // ResetCycle has just put the rotation back to zero, so the turn of -360 degrees ends where
      // it began.
      engine().tweens().RotateLocalZBy(_imgCycle->node(), -360, _cycleTime).SetEase(engine::Ease::Linear);
    }
  }
  CheckPassCounters(prefs.GetInt(kCountRateKey, 0));

  // This wait alone sets the length of a pass: with a _cycleTime of 8, verse 1 and verse 2
  // together take 16 seconds. It should match the length of the indicator tweens above, which use
  // the same value.
  co_await engine::Wait(_cycleTime);
  // After a verse-2 pass a full cycle is complete: the ad break may pause the loop here.
  if (_isPlayVerse1)
    StartPlayLoop(0);
  else
    CheckShowBreakAds();
}

void ScreenInGame::CheckPassCounters(int countRate) {
  // Exact readings, so each comes once over the installation's life.
  if (countRate == kRatePopupPass) UIManager::Instance()->ShowPopup<RateUsPopup>();
  if (countRate == kDoneAdsPass) AdCalls::SetDone();
}

// The calling pass is at its end, so nothing more plays unless StartPlayLoop is called. When an ad
// is possible that is left to BackFromBreakAds, which restarts only if _isPlaying is false.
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

// The fill tween is killed by the image and the turn by its node, so both calls are needed. The
// rotation is set back because a turn cut short would leave the ring tilted; the fill is left to
// the caller.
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

// The first speaker's animation is the state for both, with no flag beside it. A call that changes
// nothing returns early, so IEPlayLoop can ask for "Play" in every pass without restarting the
// animation.
void ScreenInGame::ActiveSpeaker(bool active) {
  if (!_speaker1) return;
  const bool playing = _speaker1->current_animation() == "Play";
  if (active == playing) return;
  const char* name = active ? "Play" : "Idle";
  _speaker1->SetAnimation(name, true);
  if (_speaker2) _speaker2->SetAnimation(name, true);
}

bool ScreenInGame::HasAnyMidi() const {
  for (auto& slot : _midiControllerList)
    if (slot && slot->HasMidi()) return true;
  return false;
}

// Has to be called after the set of performers has changed, as CheckDrop does. It starts the loop
// for the first performer and stops it after the last; a change in between leaves a running loop
// alone.
void ScreenInGame::UpdateListCharacter() {
  if (!HasAnyMidi()) {
    // Recorded before the stop, since the test needs to see whether the loop was still running.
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
  // Stopping whatever the handle still holds keeps it to one loop at a time.
  _playLoopTask.Stop();
  RecordLoop("start", "first performer");
  // Only this first pass gets the delay; the passes that follow are chained with 0.
  StartPlayLoop(float(kFirstPassDelay));
}

void ScreenInGame::ClickHome() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  // The facade may answer after an interstitial, when the stage could be gone.
  engine::Handle<ScreenInGame> self(this);
  AdCalls::ShowInterstitial(kHomePlacement, [self] {
    if (!self) return;
    if (self->HasAnyMidi()) self->RemoveAllMidi();
    self->OnHide();
    // RemoveAllMidi clears the solo as well, but it is skipped on an empty stage, so the reset is
    // repeated here.
    self->SoloIndex = -1;
    UIManager::Instance()->ShowScreen<ThumbSelectScreen>();
  });
}

void ScreenInGame::ClickReset() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  engine::Handle<ScreenInGame> self(this);
  AdCalls::ShowInterstitial(kResetPlacement, [self] {
    // On an empty stage the answer does nothing, so the reset counter below counts only resets
    // that removed a performer.
    if (!self || !self->HasAnyMidi()) return;
    self->RemoveAllMidi();
    self->SoloIndex = -1;
    engine::Prefs& prefs = self->engine().prefs();
    // The value is compared before it is raised. Counting from 0, a kRatePopupReset of 2 would
    // bring the prompt on the third counted reset.
    const int rating = prefs.GetInt(kRatingKey, 0);
    if (rating == kRatePopupReset) UIManager::Instance()->ShowPopup<RateUsPopup>();
    prefs.SetInt(kRatingKey, rating + 1);
  });
}

void ScreenInGame::ClickTutorial() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  AdCalls::HideBanner();
  ShowNative(false);
  UIManager::Instance()->ShowPopup<TutorialPopup>();
}

// Only the native node is hidden here. SettingsPopup hides the banner in its own OnShow and shows
// the stage's native node again once its closing motion has ended.
void ScreenInGame::ClickSetting() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  ShowNative(false);
  UIManager::Instance()->ShowPopup<SettingsPopup>();
}

void ScreenInGame::ShowNative(bool isShow) {
  if (_goNative) _goNative->SetActive(isShow);
}

// Resumes the loop that CheckShowBreakAds paused, without the first-pass delay. Nothing is started
// if the stage is empty, or if a drop during the pause has already started the loop through
// UpdateListCharacter.
void ScreenInGame::BackFromBreakAds() {
  ShowNative(true);
  if (!HasAnyMidi() || _isPlaying) return;
  _isPlaying = true;
  _playLoopTask.Stop();
  RecordLoop("start", "back from the ad break");
  StartPlayLoop(0);
}

void ScreenInGame::RecordLoop(const char* kind, const char* why) {
  StageEvents::Of(engine()).Record("loop", [&] { return engine::Json{{"kind", kind}, {"why", why}}; });
}

// The loop is stopped before the slots are released, so no new pass can start voices on performers
// that are leaving.
void ScreenInGame::RemoveAllMidi() {
  if (_isPlaying || _playLoopTask.IsRunning()) RecordLoop("stop", "reset");
  _playLoopTask.Stop();
  // The release is staggered by list position: at a stagger of 0.1 slot 0 goes at once and slot 3
  // after 0.3. Empty slots are called too and keep their place in the count.
  for (size_t i = 0; i < _midiControllerList.size(); ++i)
    if (MidiController* slot = _midiControllerList[i].get()) slot->ReleaseCharacter(float(i) * kResetStagger);
  _isPlaying = false;
  ActiveSpeaker(false);
  ClearIndicator();
  SoloIndex = -1;
}

void ScreenInGame::MuteAllMidi() {
  for (auto& slot : _midiControllerList)
    if (slot) slot->HandleMute();
}

void ScreenInGame::UnMuteAllMidi() {
  for (auto& slot : _midiControllerList)
    if (slot) slot->HandleUnMute();
}

// SoloIndex is matched with the slot's own GetIndex, not its place in the list. A negative value
// means no solo, and null also comes back when no slot answers to the index.
MidiController* ScreenInGame::GetSoloMidi() {
  if (SoloIndex < 0) return nullptr;
  for (auto& slot : _midiControllerList)
    if (slot && slot->GetIndex() == SoloIndex) return slot.get();
  return nullptr;
}

// If slot 1 lets go of sound 4 while slot 3 holds it, the first loop finds slot 3 and returns, so
// the cell stays in use. Otherwise the first cell with that index is freed.
void ScreenInGame::ReActiveSoundItem(int index) {
  // A released slot reports the last sound it held even when it was empty and that sound has moved
  // to another slot since; the cell stays in use while any slot still holds the sound.
  for (auto& slot : _midiControllerList)
    if (slot && slot->HasMidi() && slot->_characterController->Index() == index) return;
  for (auto& cell : _soundUIItemList)
    if (cell && cell->Index() == index) {
      cell->SetUsing(false);
      return;
    }
}

// The dragged node counts as a single point, its laid-out position, so merely overlapping the
// hitbox with an edge is no hit. Its x and y are used directly as the screen point, with no
// camera.
bool ScreenInGame::IsHit(const MidiController& slot, engine::Node* tfCheck) {
  if (!slot.Hitbox || !tfCheck) return false;
  const engine::Vec3 at = LaidOutPosition(tfCheck);
  return engine::RectangleContainsScreenPoint(*slot.Hitbox, {at.x, at.y}, nullptr);
}

// Each slot is set both ways on every call, so the highlight goes out as soon as the point leaves
// a slot; a null node clears them all.
void ScreenInGame::CheckDrag(engine::Node* tfCheck) {
  for (auto& slot : _midiControllerList)
    if (slot) slot->SetHighlight(IsHit(*slot, tfCheck));
}

// The loop visits the whole list even after a hit, because every highlight has to be cleared. A
// slot takes the sound only if it is hit, empty and not in the middle of a release.
void ScreenInGame::CheckDrop(engine::Node* tfCheck, SoundUIItem* soundUIItem) {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  const CharacterConfigSO* config = nullptr;
  bool looked_up = false;
  for (auto& handle : _midiControllerList) {
    MidiController* slot = handle.get();
    if (!slot) continue;
    slot->SetHighlight(false);
    if (!soundUIItem || !IsHit(*slot, tfCheck) || slot->HasMidi() || slot->_isRelease) continue;
    // Looked up at the first slot that can take the sound and at most once per drop, so a drop
    // beside the slots never asks for the catalogue, and a missing one is logged once.
    if (!looked_up) config = Catalogue(), looked_up = true;
    const CharacterSoundData* record = config ? config->GetData(soundUIItem->_index) : nullptr;
    if (!record) continue;
    Framework::VibrationManager::Instance()->Haptic(Framework::VibrationManager::EHapticType::LightImpact);
    slot->AddCharacter(record);
    soundUIItem->SetUsing(true);
    // Comes after AddCharacter because it asks HasAnyMidi; for the first performer this call
    // starts the loop.
    UpdateListCharacter();
  }
}

// The cell is unlocked on screen even without a user record, but only for now:
// SoundUIItem::SetData asks the record again when the palette is next loaded.
void ScreenInGame::CallUnlockSoundItem(SoundUIItem* soundUIItem) {
  if (!soundUIItem) return;
  UserData* user = DataManager::Instance()->GetData<UserData>();
  if (!user) {
    engine::Log::Error("ScreenInGame: no user record; the unlock is not kept.");
  } else {
    user->UnlockSoundItem(soundUIItem->Index(), _currentTheme);
  }
  soundUIItem->Unlock();
}

bool ScreenInGame::OnKey(const engine::KeyEvent& key, engine::EventSystem& events) {
  if (!IsShowing()) return false;
  // The key handler is built on the first key that arrives while the screen is showing, and is
  // then kept.
  if (!_keyboard) _keyboard = std::make_unique<StageKeyboard>(*this);
  return _keyboard->OnKey(key, events);
}
