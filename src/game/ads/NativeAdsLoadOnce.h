// One place of the user interface that holds a native advertisement (a cell of the theme list, the
// stage's native area). From its first frame it requests one advertisement from the ad manager,
// retrying failures with a short back-off (4, 8, 8 ... s of game time; 2, 4, 8 ... after a success),
// and once one has arrived and its place is fully visible it fills its view and registers the
// view's widgets with the advertisement. A slot is filled once and never replaces its advertisement.
//
// Threads: the loader's answers and events come on the ad manager's thread. The loaded answer only
// drops the advertisement into a locked inbox that the next frame picks up; failures and closes go
// through MainThreadDispatcher; a click only sets the AppOpenAdManager::ResumeFromAds flag that the
// frame loop handed the handler. Everything else is frame loop.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/ItemNativeAds.h"
#include "game/ads/SdkThreadErrors.h"
#include "services/ads/AdManagerSdk.h"

class NativeAdsLoadOnce : public engine::Component {
  MIXSTAGE_COMPONENT(NativeAdsLoadOnce, "NativeAdsLoadOnce")
 public:
  // The view to fill.
  engine::Handle<ItemNativeAds> itemNativeAds;
  // The group whose full opacity allows filling; without one, the nearest group above this node.
  engine::Handle<engine::CanvasGroup> canvasGroup;
  // The advertisement received.
  std::shared_ptr<services::NativeAd> adNative;
  // An advertisement arrived and waits to be shown.
  bool nativeLoaded = false;
  // The ad unit requested; the configured native unit from the first frame on.
  std::string idNative;
  // Back-off counter of failed requests.
  float temp = 1;

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Inbox {
    std::mutex mutex;
    std::shared_ptr<services::NativeAd> ad;
    bool loaded = false;
  };
  void RequestNativeAd();
  void BuildLoaderAndLoad();
  void OnFailed();
  void Fill();
  bool FullyVisible() const;

  std::shared_ptr<Inbox> _inbox = std::make_shared<Inbox>();
  std::shared_ptr<SdkThreadErrors> _sdkErrors = std::make_shared<SdkThreadErrors>();
  std::shared_ptr<services::NativeAdLoader> _loader;
  // Game time of the next request after a failure; negative when none is due.
  double _retryAt = -1;
};
