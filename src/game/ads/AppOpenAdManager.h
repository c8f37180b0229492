// The app-open advertisement: one is kept loaded (three attempts in a row at most), shown at the end
// of start-up and when the player comes back to the game, unless the game itself sent them away
// (ResumeFromAds, when they left or when they come back: an advertisement's close may be told before
// or after the return) or start-up is still running (isStart).
//
// The ad manager raises this format's answers and events on its own thread; each is handed to the
// frame loop through MainThreadDispatcher and handled there. A persistent singleton of its own kind,
// like the facade; its registration and static state belong to the current engine (EngineLocal.h).
// Frame-loop thread only, except the two static flags (any thread, once handed over).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "game/ads/SdkThreadErrors.h"
#include "services/ads/AdManagerSdk.h"

class AppOpenAdManager : public engine::Component {
  MIXSTAGE_COMPONENT(AppOpenAdManager, "AppOpenAdManager")
 public:
  using Callback = std::function<void()>;

  static inline engine::EngineHandle<AppOpenAdManager> instance;
  // Pending completion of ShowAdIfAvailable.
  static inline engine::EngineLocal<Callback> actionFullAds;
  // App-open advertisements on return to the foreground are enabled.
  static inline engine::EngineFlag<true> ConfigResumeApp;
  // The application is leaving, or has left, the foreground because of an advertisement the game
  // opened: the return shows no app-open advertisement. An ad network's thread writes it through
  // the flag the frame loop handed it (ResumeFromAds.shared()).
  static inline engine::EngineFlag<false> ResumeFromAds;

  // The loaded advertisement, not yet shown.
  std::shared_ptr<services::AppOpenAd> ad;
  bool isShowingAd = false;
  // Load attempt counter, 1 to 3.
  int tierIndex = 1;
  // The start-up sequence is still running; cleared by its completion.
  bool isStart = true;

  // Runs actionDone exactly once, on the frame loop: at once when no advertisement can show (test
  // mode, switched off remotely, none loaded, one already up), else at the first of the shown one's
  // paid, closed or failed-to-show events.
  void ShowAdIfAvailable(Callback actionDone);
  bool IsAdAvailable() const { return ad != nullptr; }
  // An advertisement of this controller was shown and has not closed or failed yet.
  bool IsShowing() const { return isShowingAd || _shownAd != nullptr; }
  // Requests an advertisement unless one is loaded or on its way.
  void LoadAd();

  // The ad manager's app-open ad unit for each tier (the same unit for all three).
  std::string ID_TIER_1() const;
  std::string ID_TIER_2() const { return ID_TIER_1(); }
  std::string ID_TIER_3() const { return ID_TIER_1(); }

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnPause(bool paused) override;

 private:
  using Ad = services::AppOpenAd;
  void OnLoaded(std::shared_ptr<Ad> loaded, std::optional<services::AdError> error);
  void Subscribe(const std::shared_ptr<Ad>& shown);
  void Forget();
  // Whether an event of `which` is about the advertisement on screen; a stale one is logged.
  bool IsShown(const Ad* which, const char* event) const;
  void OnOpened(const Ad* which);
  void OnClosed(const Ad* which);
  void OnFailedToShow(const Ad* which, const services::AdError& error);
  void OnPaid(const Ad* which, const services::AdRevenue& revenue);
  void OnImpression(const Ad* which);
  std::string TierId() const;

  // The advertisement shown, from Show until its close or failure.
  std::shared_ptr<Ad> _shownAd;
  bool _loading = false;
  // The application left the foreground while ResumeFromAds was set: the coming return is from an
  // advertisement the game opened.
  bool _awayForAd = false;
  // Failures on the network's thread, written to the log on the next frame.
  std::shared_ptr<SdkThreadErrors> _sdkErrors = std::make_shared<SdkThreadErrors>();
};
