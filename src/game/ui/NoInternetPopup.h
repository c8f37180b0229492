// The no-connection popup, on the top layer: every frame it shows itself when the device has no
// network and hides itself when the network is back; its button opens the Wi-Fi settings.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

class NoInternetPopup : public PopupBase {
  MIXSTAGE_COMPONENT(NoInternetPopup, "NoInternetPopup")
 public:
  engine::Handle<engine::Button> _okButton;
  engine::Handle<engine::RectTransform> _panel;
  engine::Handle<engine::Node> _tfPortraitPos, _tfLandscapePos;

  static constexpr const char* kWifiSettings = "android.settings.WIFI_SETTINGS";

  void OnShow() override;
  EUILayer GetLayer() override { return EUILayer::AlwaysOnTop; }

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnBtnOkClicked();
};

// A popup that only shows and hides as the base view does; nothing opens it.
class PopupLoadAds : public PopupBase {
  MIXSTAGE_COMPONENT(PopupLoadAds, "PopupLoadAds")
 public:
  void OnShow() override { PopupBase::OnShow(); }
};
