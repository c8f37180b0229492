// The stage screen: its fields, showing and hiding, the theme and its seven slots on their anchors
// (with the mute and solo fan-out the slots ask for), and the four buttons. The play loop, the
// palette and the drop tests are in ScreenInGamePlayLoop.cpp, ScreenInGamePalette.cpp and
// ScreenInGameDrop.cpp; the keyboard in StageKeyboard.cpp.
#include "game/stage/ScreenInGame.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/NodePlacement.h"
#include "engine/ui/UiTweens.h"
#include "game/ads/MRECCollapManager.h"
#include "game/audio/AudioManager.h"
#include "game/ui/AdCalls.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/TutorialPopup.h"
#include "game/ui/UIManager.h"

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
  visitor.ReadOnly("_playLoopTask", [this] { return engine::Json(_playLoopTask.IsRunning()); });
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
  // Existing listeners are removed first, so a repeated OnInit does not stack handlers on a
  // button.
  auto wire = [](engine::Button* button, std::function<void()> handler) {
    if (!button) return;
    button->on_click.RemoveAllListeners();
    button->on_click.AddListener(std::move(handler));
  };
  wire(_btnHome.get(), [this] { ClickHome(); });
  wire(_btnTutorial.get(), [this] { ClickTutorial(); });
  wire(_btnSetting.get(), [this] { ClickSetting(); });
  wire(_btnReset.get(), [this] { ClickReset(); });
  if (_imgCycle) engine::TweenFillAmount(_imgCycle.get(), 0, 0);
  SetTheme(ThemeEnum::Theme1);
}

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

// The theme is stored first because LoadListMidi reads _currentTheme, and the event is raised last
// so that listeners find the new slots in place. It is raised even when LoadListMidi gives up with
// an error.
void ScreenInGame::SetTheme(ThemeEnum theme, const std::string& bgSprite) {
  _currentTheme = theme;
  if (!bgSprite.empty() && _imgBG) _imgBG->sprite = bgSprite;
  LoadListMidi();
  OnThemeChange.Raise(_currentTheme);
}

void ScreenInGame::LoadListMidi() {
  // Both branches below index the anchors from 0 to 6, so a shorter list must stop here.
  if (_midiPositions.size() < kSlotCount) {
    engine::Log::Error("ScreenInGame: fewer than seven slot anchors; the slots are not placed.");
    return;
  }
  MidiController* first = _midiControllerList.empty() ? nullptr : _midiControllerList.front().get();
  // Only the first slot's theme is compared, since a rebuild fills the whole list from one
  // template. Reused slots keep their performers: Init changes only the stage and the resting
  // height.
  if (first && first->Theme == _currentTheme && _midiControllerList.size() >= kSlotCount) {
    for (int i = 0; i < kSlotCount; ++i) {
      MidiController* slot = _midiControllerList[i].get();
      if (!slot || !_midiPositions[i]) continue;
      engine::PlaceWorld(slot->node(), engine::LaidOutPosition(_midiPositions[i].get()));
      slot->node()->SetActive(true);
      slot->Init(this);
    }
    return;
  }

  MidiController* source = nullptr;
  for (auto& candidate : _midiControllerTemplates)
    if (candidate && candidate->Theme == _currentTheme) {
      source = candidate.get();
      break;
    }
  // Checked before the old slots are destroyed, so a theme without a template leaves the previous
  // slots on the stage.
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
    // A failed copy leaves the list shorter than seven, and the size test above then makes the
    // next load rebuild it.
    if (!slot) continue;
    _midiControllerList.emplace_back(slot);
    copy->set_name(std::to_string(i));  // list elements are named by their index in node paths
    copy->SetParent(_midiPositions[i].get());
    // Placed after SetParent, so the zero offset is measured from the anchor and not from the
    // template's parent.
    engine::PlaceLocal(copy, {});
    copy->SetActive(true);
    slot->Init(this);
  }
}

void ScreenInGame::MuteAllMidi() {
  for (auto& slot : _midiControllerList)
    if (slot) slot->HandleMute();
}

// A slot's HandleUnMute may call back into GetSoloMidi and SetSoloSound during this loop. Neither
// changes the list, so the iteration stays valid.
void ScreenInGame::UnMuteAllMidi() {
  for (auto& slot : _midiControllerList)
    if (slot) slot->HandleUnMute();
}

MidiController* ScreenInGame::GetSoloMidi() {
  // This test is needed because a slot that never held a sound has index -1 and would otherwise
  // match the absent solo. A slot keeps its last index after a release, so the result may be an
  // empty slot.
  if (SoloIndex < 0) return nullptr;
  for (auto& slot : _midiControllerList)
    if (slot && slot->GetIndex() == SoloIndex) return slot.get();
  return nullptr;
}

int ScreenInGame::SoloSound() const { return SoloIndex; }

void ScreenInGame::SetSoloSound(int index) { SoloIndex = index; }

// The index comes from the performer that has just left; its cell is handled before the stage is
// checked for remaining performers.
void ScreenInGame::OnSlotReleased(int index) {
  ReActiveSoundItem(index);
  UpdateListCharacter();
}

void ScreenInGame::ClickHome() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  // The facade may answer after an interstitial, when the stage could be gone.
  engine::Handle<ScreenInGame> self(this);
  AdCalls::ShowInterstitial(kHomePlacement, [self] {
    // The handle is tested before any member is touched, because a raw `this` could dangle by the
    // time the callback runs.
    if (!self) return;
    if (self->HasAnyMidi()) self->RemoveAllMidi();
    self->OnHide();
    // A slot's release mutes it without ending the solo. If the index stayed set, the next
    // performer added would join muted.
    self->SoloIndex = -1;
    UIManager::Instance()->ShowScreen<ThumbSelectScreen>();
  });
}

void ScreenInGame::ClickReset() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  engine::Handle<ScreenInGame> self(this);
  AdCalls::ShowInterstitial(kResetPlacement, [self] {
    // Resetting an empty stage stops here, so it neither counts towards the rating nor brings up
    // the popup.
    if (!self || !self->HasAnyMidi()) return;
    self->RemoveAllMidi();
    self->SoloIndex = -1;
    engine::Prefs& prefs = self->engine().prefs();
    // The value is read before the increment. Starting from 0, the first three clearing resets
    // store 1, 2 and 3; the fourth reads 3, shows the popup and stores 4, after which further
    // resets count past it.
    const int rating = prefs.GetInt(kRatingKey, 0);
    if (rating == kRatePopupReset) UIManager::Instance()->ShowPopup<RateUsPopup>();
    prefs.SetInt(kRatingKey, rating + 1);
  });
}

void ScreenInGame::ClickTutorial() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  // The banner and the native area go off before the popup opens; ClickSetting below hides only
  // the native area.
  AdCalls::HideBanner();
  ShowNative(false);
  UIManager::Instance()->ShowPopup<TutorialPopup>();
}

void ScreenInGame::ClickSetting() {
  Framework::AudioManager::Instance()->PlaySound(ESound::click);
  ShowNative(false);
  UIManager::Instance()->ShowPopup<SettingsPopup>();
}

void ScreenInGame::ShowNative(bool isShow) {
  if (_goNative) _goNative->SetActive(isShow);
}

bool ScreenInGame::OnKey(const engine::KeyEvent& key, engine::EventSystem& events) {
  // While hidden, the stage reports the key as not handled and creates no keyboard. Once made, the
  // keyboard is kept, so its focus and pick carry over from one key to the next.
  if (!IsShowing()) return false;
  if (!_keyboard) _keyboard = std::make_unique<StageKeyboard>(*this);
  return _keyboard->OnKey(key, events);
}
