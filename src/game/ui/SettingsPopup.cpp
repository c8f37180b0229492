/*
 * Reads, stores and shows the three switches and runs the popup's opening and closing. Each switch
 * has a reader and a writer that both follow _isOnlyOnLocal to the preferences or the user record,
 * and a click passes the negated reader to the writer. OnInit wires the buttons, while OnShow
 * refreshes the icons from the store at each opening. Closing goes through ClickClose to OnHide,
 * whose remaining work runs when the panel has popped out.
 */
#include "game/ui/SettingsPopup.h"

#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "game/audio/AudioManager.h"
#include "game/audio/VibrationManager.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/AdCalls.h"
#include "game/ui/PopupMotion.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/UIManager.h"

namespace {

// May be null, and the callers allow for it: the readers then report the switch as on, and the
// writers skip the store.
UserData* Record() { return DataManager::Instance()->GetData<UserData>(); }

void SetIcon(engine::Image* icon, const std::string& sprite) {
  if (icon) icon->sprite = sprite;
}

// A missing manager or home screen counts as not showing, so the music button then only clicks and
// OnHide turns to the stage.
bool HomeScreenShowing(UIManager* manager) {
  auto* home = manager ? manager->GetScreen<ThumbSelectScreen>() : nullptr;
  return home && home->IsShowing();
}

}  // namespace

void SettingsPopup::Fields(engine::FieldVisitor& visitor) {
  PopupBase::Fields(visitor);
  visitor.Field("_isOnlyOnLocal", _isOnlyOnLocal);
  visitor.Field("_musicButton", _musicButton);
  visitor.Field("_soundButton", _soundButton);
  visitor.Field("_vibrateButton", _vibrateButton);
  visitor.Field("_closeButton", _closeButton);
  visitor.Field("_closeButton2", _closeButton2);
  visitor.Field("_musicIconImage", _musicIconImage);
  visitor.Field("_soundIconImage", _soundIconImage);
  visitor.Field("_vibrateIconImage", _vibrateIconImage);
  visitor.Field("_soundOnSprite", _soundOnSprite);
  visitor.Field("_soundOffSprite", _soundOffSprite);
  visitor.Field("_musicOnSprite", _musicOnSprite);
  visitor.Field("_musicOffSprite", _musicOffSprite);
  visitor.Field("_vibrateOnSprite", _vibrateOnSprite);
  visitor.Field("_vibrateOffSprite", _vibrateOffSprite);
  visitor.Field("_panel", _panel);
  visitor.Field("_moveDuration", _moveDuration);
  visitor.Field("_tfPortraitPos", _tfPortraitPos);
  visitor.Field("_tfLandscapePos", _tfLandscapePos);
}

// Both defaults mean on: a key that was never written reads as 1, and so does a missing record in
// effect. In local mode a stored value other than 1 reads as off.
bool SettingsPopup::IsSoundOn() const {
  if (_isOnlyOnLocal) return engine::Engine::Current().prefs().GetInt(kSoundKey, 1) == 1;
  UserData* record = Record();
  return !record || record->HasSound();
}

bool SettingsPopup::IsMusicOn() const {
  if (_isOnlyOnLocal) return engine::Engine::Current().prefs().GetInt(kMusicKey, 1) == 1;
  UserData* record = Record();
  return !record || record->HasMusic();
}

bool SettingsPopup::IsVibrateOn() const {
  if (_isOnlyOnLocal) return engine::Engine::Current().prefs().GetInt(kVibrateKey, 1) == 1;
  UserData* record = Record();
  return !record || record->HasVibration();
}

void SettingsPopup::SetSoundOn(bool value) {
  // The icon is set ahead of the early return, so it changes in both storage modes.
  SetIcon(_soundIconImage.get(), value ? _soundOnSprite : _soundOffSprite);
  if (_isOnlyOnLocal) {
    engine().prefs().SetInt(kSoundKey, value ? 1 : 0);
    return;
  }
  if (UserData* record = Record()) record->SetSound(value);
  // The audio manager takes a mute flag, the reverse of the switch: value true passes false.
  Framework::AudioManager::Instance()->SetIsMuteSound(!value);
}

void SettingsPopup::SetMusicOn(bool value) {
  SetIcon(_musicIconImage.get(), value ? _musicOnSprite : _musicOffSprite);
  if (_isOnlyOnLocal) {
    engine().prefs().SetInt(kMusicKey, value ? 1 : 0);
    return;
  }
  if (UserData* record = Record()) record->SetMusic(value);
  Framework::AudioManager::Instance()->SetIsMuteMusic(!value);
}

// Stores the switch and changes the icon; unlike the other two writers it passes nothing on to a
// manager.
void SettingsPopup::SetVibrateOn(bool value) {
  SetIcon(_vibrateIconImage.get(), value ? _vibrateOnSprite : _vibrateOffSprite);
  if (_isOnlyOnLocal) {
    engine().prefs().SetInt(kVibrateKey, value ? 1 : 0);
    return;
  }
  if (UserData* record = Record()) record->SetVibration(value);
}

void SettingsPopup::Refresh() {
  SetIcon(_soundIconImage.get(), IsSoundOn() ? _soundOnSprite : _soundOffSprite);
  SetIcon(_musicIconImage.get(), IsMusicOn() ? _musicOnSprite : _musicOffSprite);
  SetIcon(_vibrateIconImage.get(), IsVibrateOn() ? _vibrateOnSprite : _vibrateOffSprite);
}

void SettingsPopup::OnInit(UIManager* uiManager) {
  PopupBase::OnInit(uiManager);
  // The stored switches reach the audio manager here, before the popup is ever opened; from the
  // record whatever the storage mode.
  if (UserData* record = Record()) {
    Framework::AudioManager::Instance()->SetIsMuteMusic(!record->HasMusic());
    Framework::AudioManager::Instance()->SetIsMuteSound(!record->HasSound());
  }
  auto click = [] { Framework::AudioManager::Instance()->PlaySound(ESound::click, 1, 0, false, false, 0); };
  // The listener keeps a handle instead of the raw pointer, so a manager that has gone reads as
  // null, which HomeScreenShowing accepts.
  engine::Handle<UIManager> manager(uiManager);
  if (_musicButton)
    _musicButton->on_click.AddListener([this, click, manager] {
      click();
      // On the stage the music switch only clicks.
      if (HomeScreenShowing(manager.get())) SetMusicOn(!IsMusicOn());
    });
  if (_soundButton)
    _soundButton->on_click.AddListener([this, click] {
      SetSoundOn(!IsSoundOn());
      click();  // silent when the sound has just been switched off
    });
  if (_vibrateButton)
    _vibrateButton->on_click.AddListener([this, click] {
      click();
      SetVibrateOn(!IsVibrateOn());
      Framework::VibrationManager::Instance()->Haptic(Framework::VibrationManager::EHapticType::LightImpact);
    });
  for (auto* button : {_closeButton.get(), _closeButton2.get()})
    if (button) button->on_click.AddListener([this] { ClickClose(); });
}

void SettingsPopup::ClickClose() {
  // A press while the panel is still moving is dropped, so a second pop-out cannot start over the
  // first and the callback is not run early.
  if (!PopupMotion::IsSettled(_panel.get())) return;
  Framework::AudioManager::Instance()->PlaySound(ESound::click, 1, 0, false, false, 0);
  OnHide();
  // The member is emptied before the call, so a callback that subscribes again keeps its new
  // entry. OnHide has only started the pop-out by now, so the panel may still be closing.
  if (auto callback = std::exchange(HideSettingCallback, nullptr)) callback();
}

// Callbacks are chained, not replaced: subscribing A, B and C builds ((A, B), C), which runs them
// in that order at the next close.
void SettingsPopup::SubscribeCallback(std::function<void()> callback) {
  if (!callback) return;
  if (!HideSettingCallback) {
    HideSettingCallback = std::move(callback);
    return;
  }
  HideSettingCallback = [first = std::move(HideSettingCallback), second = std::move(callback)] {
    first();
    second();
  };
}

void SettingsPopup::OnShow() {
  Refresh();
  AdCalls::HideBanner();
  AdCalls::HideAndStopCollap();
  PopupMotion::MoveToAnchor(_panel.get(), _tfPortraitPos.get(), _tfLandscapePos.get());
  AdCalls::ShowMrecForOrientation();
  if (_panel) {
    // A tween left from an earlier closing would go on writing the scale, so it is killed first.
    // The scale is zero before the base class shows the popup, which keeps the panel from
    // appearing at full size ahead of PopIn.
    engine().tweens().Kill(_panel->node());
    _panel->node()->local_scale = {0, 0, 0};
  }
  PopupBase::OnShow();
  PopupMotion::PopIn(_panel.get(), _moveDuration);
}

// The base class hides the popup only in the callback, because the panel has to stay visible while
// it shrinks. The handle covers a popup destroyed during that time.
void SettingsPopup::OnHide() {
  AdCalls::HideMrecs();
  engine::Handle<SettingsPopup> self(this);
  PopupMotion::PopOut(_panel.get(), _moveDuration, [self] {
    if (!self) return;
    self->PopupBase::OnHide();
    AdCalls::ShowCollap();
    UIManager* manager = UIManager::Instance();
    // Asked when the motion has ended, so the native node comes back on the screen that is showing
    // then.
    if (HomeScreenShowing(manager)) {
      manager->GetScreen<ThumbSelectScreen>()->ShowNative(true);
    } else if (auto* stage = manager->GetScreen<ScreenInGame>()) {
      stage->ShowNative(true);
    }
  });
}
