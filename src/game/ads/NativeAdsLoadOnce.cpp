// Requests, back-off and the one-time fill of a native slot.
#include "game/ads/NativeAdsLoadOnce.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/MainThreadDispatcher.h"
#include "services/ServiceHub.h"

namespace {

// The longest back-off is 2^3 seconds.
constexpr float kLongestBackOffExponent = 3;

}  // namespace

void NativeAdsLoadOnce::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("itemNativeAds", itemNativeAds);
  visitor.Field("canvasGroup", canvasGroup);
  // Shows the headline of the advertisement held, or empty text before one has arrived.
  visitor.ReadOnly("adNative", [this] { return engine::Json(adNative ? adNative->headline() : ""); });
  visitor.Field("nativeLoaded", nativeLoaded);
  visitor.Field("idNative", idNative);
  visitor.Field("temp", temp);
}

void NativeAdsLoadOnce::Start() {
  // The search starts at this node itself and stops at the first group found. If there is none,
  // canvasGroup stays null and FullyVisible places no limit on filling.
  if (!canvasGroup)
    for (engine::Node* n = node(); n && !canvasGroup; n = n->parent())
      canvasGroup = n->GetComponent<engine::CanvasGroup>();
  // Replaces any unit set through the fields beforehand.
  idNative = services::ServiceHub::Of(engine()).settings().settings.admanager.native_unit;
  RequestNativeAd();
}

void NativeAdsLoadOnce::RequestNativeAd() {
  engine::Handle<NativeAdsLoadOnce> self(this);
  try {
    // Going through Instance() makes a missing dispatcher throw here, where it is logged; no retry
    // is scheduled in that case. The handle is checked when the work runs because the slot may be
    // gone by then.
    MainThreadDispatcher::Instance().Enqueue(std::function<void()>([self] {
      if (NativeAdsLoadOnce* slot = self.get()) slot->BuildLoaderAndLoad();
    }));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("NativeAdsLoadOnce: ") + e.what());
  }
}

void NativeAdsLoadOnce::BuildLoaderAndLoad() {
  _loader = services::ServiceHub::Of(engine()).admanager().CreateNativeLoader(idNative);
  // Built here because its constructor takes the current engine's queue, which has to happen on
  // the frame loop; the handlers below carry copies to the ad manager's thread.
  SdkHandoff<NativeAdsLoadOnce> handoff(*this, _sdkErrors, "NativeAdsLoadOnce");
  // The handler shares ownership of the inbox, so an answer arriving after the slot is destroyed
  // still has somewhere valid to write.
  std::shared_ptr<Inbox> inbox = _inbox;
  _loader->on_loaded.Subscribe(this, [inbox](std::shared_ptr<services::NativeAd> ad) {
    std::lock_guard lock(inbox->mutex);
    inbox->ad = std::move(ad);
    inbox->loaded = true;
  });
  // OnFailed changes temp and _retryAt, which have no lock, so it has to run on the frame loop.
  _loader->on_failed.Subscribe(
      this, [handoff](const services::AdError&) { handoff([](NativeAdsLoadOnce& slot) { slot.OnFailed(); }); });
  // The player leaves for the advertiser: no app-open advertisement when they come back.
  _loader->on_clicked.Subscribe(
      this, [resumeFromAds = AppOpenAdManager::ResumeFromAds.shared()] { resumeFromAds->store(true); });
  _loader->on_closed.Subscribe(
      this, [handoff] { handoff([](NativeAdsLoadOnce&) { AppOpenAdManager::ResumeFromAds = false; }); });
  // Loading starts only after the handlers are subscribed, so that no answer can come before them.
  _loader->LoadAd(services::AdRequest{});
}

void NativeAdsLoadOnce::OnFailed() {
  // temp starts at 1, so the first failure makes it 2 and waits 2^2 = 4 s; the next waits 8 s, and
  // the cap of 3 keeps it there. A success resets temp to 0, so the following failure waits 2 s.
  temp += 1;
  _retryAt = engine().time().time + std::pow(2.0f, std::min(kLongestBackOffExponent, temp));
}

void NativeAdsLoadOnce::Update() {
  _sdkErrors->Flush();
  {
    // The lock covers only the pickup and is released before the retry and Fill.
    std::lock_guard lock(_inbox->mutex);
    if (_inbox->loaded) {
      _inbox->loaded = false;
      adNative = std::move(_inbox->ad);
      nativeLoaded = true;
      temp = 0;
    }
  }
  // The tolerance lets a frame that lands a hair before the due time count. Clearing _retryAt
  // first means one failure leads to one new request.
  if (_retryAt >= 0 && engine().time().time + engine::kTimeTolerance >= _retryAt) {
    _retryAt = -1;
    RequestNativeAd();
  }
  try {
    // Tried on every frame, since the slot may become visible long after the advertisement
    // arrived.
    Fill();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("NativeAdsLoadOnce: ") + e.what());
  }
}

bool NativeAdsLoadOnce::FullyVisible() const {
  const engine::CanvasGroup* group = canvasGroup.get();
  // Only an alpha of exactly 1 passes, so a group still fading at 0.99 holds the fill back.
  return !group || group->alpha == 1.0f;
}

void NativeAdsLoadOnce::Fill() {
  // Returning before the flag is cleared keeps the advertisement pending until the slot is fully
  // visible.
  if (!nativeLoaded || !FullyVisible()) return;
  // Cleared ahead of the remaining work, so an exception while filling is logged once instead of
  // on every frame.
  nativeLoaded = false;
  ItemNativeAds* view = itemNativeAds.get();
  if (!view || !adNative) return;
  if (view->load && !view->load->active_self()) return;  // filled already, or taken down by other code
  if (view->bigIcon) view->bigIcon->texture = adNative->icon_texture();
  if (view->smallIconChoice) view->smallIconChoice->texture = adNative->ad_choices_texture();
  if (view->headline) view->headline->text = adNative->headline();
  if (view->advertiser) view->advertiser->text = adNative->advertiser();
  if (view->cta) view->cta->text = adNative->call_to_action();
  if (view->bigIcon) adNative->RegisterIconNode(view->bigIcon->node());
  if (view->smallIconChoice) adNative->RegisterAdChoicesNode(view->smallIconChoice->node());
  if (view->headline) adNative->RegisterHeadlineNode(view->headline->node());
  if (view->cta) adNative->RegisterCallToActionNode(view->cta->node());
  if (view->advertiser) adNative->RegisterAdvertiserNode(view->advertiser->node());
  // Comes last so the view appears with its content in place; it also hides the placeholder, which
  // is how the check above recognises a filled view.
  view->SetActive(true);
}
