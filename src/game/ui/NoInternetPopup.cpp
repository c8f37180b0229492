/*
 * Polls the device's reachability each frame and compares it with whether the popup is showing, so
 * it opens and closes without any caller. Opening also moves the panel to the anchor for the
 * current orientation.
 */
#include "game/ui/NoInternetPopup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/SystemActions.h"
#include "game/ui/FrameWorkUtility.h"
#include "game/ui/PopupMotion.h"

void NoInternetPopup::Fields(engine::FieldVisitor& visitor) {
  PopupBase::Fields(visitor);
  visitor.Field("_okButton", _okButton);
  visitor.Field("_panel", _panel);
  visitor.Field("_tfPortraitPos", _tfPortraitPos);
  visitor.Field("_tfLandscapePos", _tfLandscapePos);
}

void NoInternetPopup::Awake() {
  if (_okButton) _okButton->on_click.AddListener([this] { OnBtnOkClicked(); });
}

void NoInternetPopup::Update() {
  // Hidden views stay active, so this runs whether the popup shows or not; before the manager has
  // initialised it there is no canvas group to drive yet.
  if (!_canvasGroup) return;
  using engine::Reachability;
  const Reachability now = engine().device().reachability();
  if (_isShowing && now != Reachability::NotReachable) PopupBase::OnHide();
  // Tests the flag again after the possible hide above. While the popup is up and the network is
  // still missing neither branch runs, so OnShow is not repeated every frame.
  if (!_isShowing && engine().device().reachability() == Reachability::NotReachable) OnShow();
}

void NoInternetPopup::OnShow() {
  FrameWorkUtility::SetActive(_canvasGroup.get(), true);
  _isShowing = true;
  PopupMotion::MoveToAnchor(_panel.get(), _tfPortraitPos.get(), _tfLandscapePos.get());
}

void NoInternetPopup::OnBtnOkClicked() {
  // Opening a system screen can throw; catching it here logs the failure and keeps it from leaving
  // the click handler.
  try {
    engine::SystemActions::Of(engine()).OpenSystemSettings(kWifiSettings);
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("NoInternetPopup: the Wi-Fi settings did not open: ") + e.what());
  }
}
