// The settings popup: music, sound effects and vibration switches, stored at once (in the player's
// record, or only in the preference store when _isOnlyOnLocal), the sound and music switches applied
// to the audio manager's mute. It pops in at the orientation's anchor and swaps the banner and the
// overlay for an MREC while open. Its initialisation applies the stored mute switches, so it is placed
// in the home scene.
#pragma once

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

class SettingsPopup : public PopupBase {
  MIXSTAGE_COMPONENT(SettingsPopup, "SettingsPopup")
 public:
  bool _isOnlyOnLocal = false;
  engine::Handle<engine::Button> _musicButton, _soundButton, _vibrateButton;
  engine::Handle<engine::Button> _closeButton, _closeButton2;
  engine::Handle<engine::Image> _musicIconImage, _soundIconImage, _vibrateIconImage;
  std::string _soundOnSprite, _soundOffSprite, _musicOnSprite, _musicOffSprite, _vibrateOnSprite, _vibrateOffSprite;
  engine::Handle<engine::RectTransform> _panel;
  float _moveDuration = 0.3f;
  engine::Handle<engine::Node> _tfPortraitPos, _tfLandscapePos;
  // Runs once after a close, then is cleared.
  std::function<void()> HideSettingCallback;

  // Preference keys of the switches when they are kept only on this device.
  static constexpr const char* kSoundKey = "IsSoundOn";
  static constexpr const char* kMusicKey = "IsMusicOn";
  static constexpr const char* kVibrateKey = "IsVibrateOn";

  void OnInit(UIManager* uiManager) override;
  void OnShow() override;
  // The first close button (the second where there is no first).
  engine::Button* CloseButton() override { return _closeButton ? _closeButton.get() : _closeButton2.get(); }
  void OnHide() override;
  void SubscribeCallback(std::function<void()> callback);

  bool IsSoundOn() const;
  bool IsMusicOn() const;
  bool IsVibrateOn() const;

  void Fields(engine::FieldVisitor& visitor) override;

 private:
  void SetSoundOn(bool value);
  void SetMusicOn(bool value);
  void SetVibrateOn(bool value);
  void Refresh();
  void ClickClose();
};
