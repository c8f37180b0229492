#include "game/ui/RateUsPopup.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "game/audio/AudioManager.h"
#include "game/ui/AdCalls.h"
#include "game/ui/PopupMotion.h"
#include "services/ServiceHub.h"
#include "services/review/InAppReview.h"

namespace {

void Click() { Framework::AudioManager::Instance()->PlaySound(ESound::click, 1, 0, false, false, 0); }

// The application identifier: what follows "id=" in the store page's address.
std::string ApplicationId(const std::string& store_page) {
  const size_t at = store_page.find("id=");
  return at == std::string::npos ? std::string() : store_page.substr(at + 3);
}

}  // namespace

void RateUsPopup::Fields(engine::FieldVisitor& visitor) {
  PopupBase::Fields(visitor);
  visitor.Field("_btnArray", _btnArray);
  visitor.Field("_imgArray", _imgArray);
  visitor.Field("_goldStar", _goldStar);
  visitor.Field("_silverStar", _silverStar);
  visitor.Field("_androidId", _androidId);
  visitor.Field("_iosId", _iosId);
  visitor.Field("_panel", _panel);
  visitor.Field("_tfPortraitPos", _tfPortraitPos);
  visitor.Field("_tfLandscapePos", _tfLandscapePos);
  visitor.Field("_reviewClient", _reviewClient);
  visitor.Field("_btnRate", _btnRate);
  visitor.Field("_btnNoThanks", _btnNoThanks);
  visitor.Field("_rateCount", _rateCount);
}

void RateUsPopup::Start() {
  // The index is captured by value, so each button keeps its own star number after the loop ends.
  for (size_t i = 0; i < _btnArray.size(); ++i)
    if (auto& star = _btnArray[i]) star->on_click.AddListener([this, i] { OnChooseStar(int(i)); });
  if (_btnRate) _btnRate->on_click.AddListener([this] { RateForUs(_rateCount); });
  if (_btnNoThanks) {
    _btnNoThanks->on_click.RemoveAllListeners();
    _btnNoThanks->on_click.AddListener([this] {
      Click();
      OnHide();
    });
  }
  _androidId = ApplicationId(services::ServiceHub::Of(engine()).review().store_page());
}

void RateUsPopup::OnShow() {
  // An opening starts from nothing: no task of an earlier one lights its stars or closes it.
  StopAllTasks();
  _concluded = false;
  PopupBase::OnShow();
  AdCalls::HideBanner();
  AdCalls::HideAndStopCollap();
  PopupMotion::MoveToAnchor(_panel.get(), _tfPortraitPos.get(), _tfLandscapePos.get());
  AdCalls::ShowMrecForOrientation();
  _rateCount = 0;
  for (auto& star : _imgArray)
    if (star) star->sprite = _silverStar;
  SetRateButtonEnabled(false);
  if (_btnNoThanks) _btnNoThanks->node()->SetActive(false);
}

void RateUsPopup::SetRateButtonEnabled(bool enabled) {
  if (!_btnRate) return;
  _btnRate->interactable = enabled;
  // Faded while no star is chosen, so the button does not look pressable before it is.
  if (auto* group = _btnRate->GetComponent<engine::CanvasGroup>()) group->alpha = enabled ? 1.0f : kDisabledAlpha;
}

void RateUsPopup::OnChooseStar(int star) {
  if (_concluded) return;
  _rateCount = star;
  StartTask(IEChooseStar());
}

engine::Task RateUsPopup::IEChooseStar() {
  for (size_t i = 0; i < _imgArray.size(); ++i) {
    // The index is inclusive: with _rateCount 2, stars 0, 1 and 2 turn gold and 3 and 4 silver.
    // The loop covers the whole row, so a lower choice also takes back stars lit earlier.
    if (auto& star = _imgArray[i]) star->sprite = int(i) <= _rateCount ? _goldStar : _silverStar;
    co_await engine::Wait(kStarStep);
  }
  SetRateButtonEnabled(true);
  RateForUs(_rateCount);
}

void RateUsPopup::RateForUs(int rateCount) {
  // Quick taps would otherwise conclude twice: a second review request (the store page over the
  // review sheet) and a second hide, which could close the popup's next opening.
  if (_concluded) return;
  _concluded = true;
  _rateCount = rateCount;
  Click();
  StartTask(IERate(rateCount));
}

engine::Task RateUsPopup::IERate(int rateCount) {
  // Indexes start at 0, so only the fifth star, index 4, passes this test when there are five.
  if (rateCount > 3 && _reviewClient) _reviewClient->StartRequestReview();
  // The wait grows with the rating: index 4 gives 0.1 * 4 + 0.5 = 0.9 seconds, and index 0 gives
  // 0.5, each followed by the fixed 0.15 below.
  co_await engine::Wait(kStarStep * rateCount + 0.5);
  co_await engine::Wait(0.15);
  OnHide();
}

void RateUsPopup::OnHide() {
  PopupBase::OnHide();
  // Undoes what OnShow did to the ads: the MREC it showed goes away and the overlay cycle it
  // stopped starts again.
  AdCalls::HideMrecs();
  AdCalls::ShowCollap();
}
