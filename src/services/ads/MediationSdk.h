// The mediation network as the game sees it: interstitial, rewarded, banner and MREC advertisements
// by ad unit. The simulated network (MediationNetwork) and any platform binding implement it; the
// game holds only this. Calls are made on the frame loop, and every event, with the unit it is about,
// is raised on the frame loop too, at the start of a frame (the network's engine plugin does the same).
//
// Full-screen formats: Load -> loaded / load failed; Show -> displayed and revenue paid, then clicked,
// reward received (rewarded) and hidden (the player closed it); a show that cannot happen raises
// display failed. A loaded advertisement may expire; the network then loads another of its own accord
// (loaded / load failed follow as for any load). One advertisement's events keep their order; events
// of different units and formats may interleave.
// Banner and MREC: Create makes the view (hidden) and loads it; loaded / load failed; the first time
// a filled view is shown raises revenue paid; taps raise clicked; a view may refresh itself while it
// is on screen (loaded, revenue paid again; a failed refresh raises load failed and keeps the old one).
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "services/ads/AdTypes.h"

namespace services {

class MediationSdk {
 public:
  virtual ~MediationSdk() = default;

  // Starts the network with the key this application was issued; on_initialized follows in a later
  // frame. A wrong key, or ads off, leaves it uninitialised with an error line (no event).
  virtual void Initialize(const std::string& sdk_key) = 0;
  virtual bool IsInitialized() const = 0;
  engine::Event<> on_initialized;

  // One format's events, each with the ad unit.
  struct Events {
    engine::Event<const std::string&, const AdInfo&> loaded;
    engine::Event<const std::string&, const AdError&> load_failed;
    engine::Event<const std::string&, const AdInfo&> displayed;
    engine::Event<const std::string&, const AdError&, const AdInfo&> display_failed;
    engine::Event<const std::string&, const AdInfo&> clicked;
    engine::Event<const std::string&, const AdInfo&> hidden;
    engine::Event<const std::string&, const AdInfo&> revenue_paid;
    engine::Event<const std::string&, const AdReward&, const AdInfo&> reward_received;
  };
  Events interstitial, rewarded, banner, mrec;

  // Full-screen formats. A load while one is loading or ready is ignored.
  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) const = 0;
  virtual void ShowInterstitial(const std::string& unit, const std::string& placement) = 0;
  virtual void LoadRewarded(const std::string& unit) = 0;
  virtual bool IsRewardedReady(const std::string& unit) const = 0;
  virtual void ShowRewarded(const std::string& unit, const std::string& placement) = 0;

  // Banner (320 x 50 dp) and MREC (300 x 250 dp) views; creating a unit again replaces its view.
  // Calls on a unit without a view are logged and ignored.
  virtual void CreateBanner(const std::string& unit, AdPosition position) = 0;
  virtual void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unit, engine::Color color) = 0;
  virtual void SetBannerWidth(const std::string& unit, float pixels) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
  virtual void UpdateBannerPosition(const std::string& unit, AdPosition position) = 0;
  virtual void DestroyBanner(const std::string& unit) = 0;
  virtual void CreateMrec(const std::string& unit, AdPosition position) = 0;
  virtual void ShowMrec(const std::string& unit) = 0;
  virtual void HideMrec(const std::string& unit) = 0;
  virtual void UpdateMrecPosition(const std::string& unit, AdPosition position) = 0;
  virtual void DestroyMrec(const std::string& unit) = 0;
};

}  // namespace services
