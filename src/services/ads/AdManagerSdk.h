// The ad-manager network as the game sees it: app-open, interstitial, collapsible banner and native
// advertisements, as objects the game holds. The simulated network (AdManagerNetwork) and any
// platform binding implement these classes; the game holds only them.
//
// Threads: calls are made on the frame loop unless said otherwise. App-open and native events (and
// their load answers) are raised on the network's own thread, so their handlers must hand their work
// to the frame loop themselves; interstitial and banner events too, unless the game asks for them on
// the frame loop (SetRaiseEventsOnFrameLoop), as the network's engine plugin offers. One object's
// events keep their order. Failures come as events (failed to load, failed to show), never as throws;
// a full-screen advertisement kept too long fails to show ("expired"), as on a device.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SyncEvent.h"
#include "services/ads/AdTypes.h"

namespace engine {
class Node;
}

namespace services {

// What a load asks for: targeting keywords and network extras ("collapsible" = "bottom").
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

// A banner size in dp.
struct AdSize {
  int width = 320, height = 50;
  // The anchored adaptive size for a full width of `width_dp`: 50 to 90 dp tall, growing with the width.
  static AdSize AnchoredAdaptive(int width_dp);
};

// An app-open or interstitial advertisement, loaded and ready to show once.
class AdManagerFullScreenAd {
 public:
  virtual ~AdManagerFullScreenAd() = default;
  virtual AdFormat format() const = 0;
  virtual const std::string& unit() const = 0;
  // Loaded and neither shown nor destroyed; any thread.
  virtual bool CanShowAd() const = 0;
  // Shows it; a show that cannot happen raises failed to show.
  virtual void Show() = 0;
  // Forgets it: no further event. A showing advertisement is taken off the screen.
  virtual void Destroy() = 0;
  // Any thread.
  virtual AdResponseInfo response_info() const = 0;

  engine::SyncEvent<> on_opened, on_impression, on_clicked, on_closed;
  engine::SyncEvent<const AdError&> on_failed_to_show;
  engine::SyncEvent<const AdRevenue&> on_paid;
};
using AppOpenAd = AdManagerFullScreenAd;
using AdManagerInterstitial = AdManagerFullScreenAd;

// The banner view at the bottom of the screen; loaded with the "collapsible" extra it comes up
// expanded, and the player can collapse and open it again (full-screen opened / closed). Calls after
// Destroy do nothing.
class AdManagerBannerView {
 public:
  virtual ~AdManagerBannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  // The adapter that served the current advertisement; any thread.
  virtual AdResponseInfo response_info() const = 0;
  virtual const std::string& unit() const = 0;

  engine::SyncEvent<> on_loaded, on_impression, on_clicked, on_full_screen_opened, on_full_screen_closed;
  engine::SyncEvent<const AdError&> on_load_failed;
  engine::SyncEvent<const AdRevenue&> on_paid;
};

// A native advertisement's parts, drawn by the game's own widgets. Registering the widgets makes a
// tap on them a click and their first frame on screen the impression (once, however many are
// registered). It may be released on the network's thread.
class NativeAd {
 public:
  virtual ~NativeAd() = default;
  virtual const std::string& headline() const = 0;
  virtual const std::string& body() const = 0;
  virtual const std::string& call_to_action() const = 0;
  virtual const std::string& advertiser() const = 0;
  // Picture files for the icon and the ad-choices logo.
  virtual const std::string& icon_texture() const = 0;
  virtual const std::string& ad_choices_texture() const = 0;

  void RegisterIconNode(engine::Node* node) { RegisterNode(node); }
  void RegisterAdChoicesNode(engine::Node* node) { RegisterNode(node); }
  void RegisterHeadlineNode(engine::Node* node) { RegisterNode(node); }
  void RegisterBodyNode(engine::Node* node) { RegisterNode(node); }
  void RegisterCallToActionNode(engine::Node* node) { RegisterNode(node); }
  void RegisterAdvertiserNode(engine::Node* node) { RegisterNode(node); }

  engine::SyncEvent<> on_impression;
  engine::SyncEvent<const AdRevenue&> on_paid;

 protected:
  // Every part's widget counts alike: a tap is a click, being on screen the impression. Null: nothing.
  virtual void RegisterNode(engine::Node* node) = 0;
};

// Loads native advertisements of one ad unit; its events come on the network's thread.
class NativeAdLoader {
 public:
  virtual ~NativeAdLoader() = default;
  // Any thread.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual const std::string& unit() const = 0;

  engine::SyncEvent<std::shared_ptr<NativeAd>> on_loaded;
  engine::SyncEvent<const AdError&> on_failed;
  engine::SyncEvent<> on_clicked, on_closed;
};

class AdManagerSdk {
 public:
  using FullScreenLoaded = std::function<void(std::shared_ptr<AdManagerFullScreenAd>, std::optional<AdError>)>;

  virtual ~AdManagerSdk() = default;

  // Starts the network; `done` follows in a later frame, where interstitial events go.
  virtual void Initialize(std::function<void()> done) = 0;
  // Interstitial and banner events (and the initialisation's completion) on the frame loop from now on.
  virtual void SetRaiseEventsOnFrameLoop(bool on) = 0;

  // `done` gets the advertisement, or nothing and the error. App-open: on the network's thread.
  virtual void LoadAppOpen(const std::string& unit, const AdRequest& request, FullScreenLoaded done) = 0;
  virtual void LoadInterstitial(const std::string& unit, const AdRequest& request, FullScreenLoaded done) = 0;
  // A banner view at the bottom of the screen, hidden until loaded and shown.
  virtual std::shared_ptr<AdManagerBannerView> CreateBannerView(const std::string& unit, AdSize size) = 0;
  // The anchored adaptive size at the full width of the screen as it is now held.
  virtual AdSize FullWidthAnchoredSize() const = 0;
  virtual std::shared_ptr<NativeAdLoader> CreateNativeLoader(const std::string& unit) = 0;
};

}  // namespace services
