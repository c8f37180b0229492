// Backends of a test's own behind every interface the game sees: each call the test cares about is
// written to a journal, the rest answer "nothing there". They prove that a hub composed with other
// implementations hands the game those and steps them, and nothing of the stand-ins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/ServiceBackends.h"
#include "services/ServicesSettings.h"
#include "services/ads/AdManagerSdk.h"
#include "services/ads/MediationSdk.h"
#include "services/analytics/AnalyticsSink.h"
#include "services/http/HttpClient.h"
#include "services/remoteconfig/RemoteConfig.h"
#include "services/review/InAppReview.h"
#include "services/toasts/Toasts.h"

namespace testing_support {

using Journal = std::vector<std::string>;

// Records chosen service calls as text lines in one vector the test owns, so calls to different
// services can be checked as a single sequence. FakeServiceBackends holds the fakes by value,
// gives each the same Journal reference, and hands them out through its accessors. Callbacks
// passed to a load, fetch or initialize call are dropped, so such work stays unfinished from the
// game's point of view. The review fake differs: it keeps its callbacks, and the set's Pump
// answers them. The journal must outlive the set, whose destructor still writes to it.
class FakeMediation final : public services::MediationSdk {
 public:
  explicit FakeMediation(Journal& j) : j_(j) {}
  void Initialize(const std::string& key) override { j_.push_back("mediation.Initialize " + key); }
  // Stays false even after Initialize, so code that polls it keeps seeing an SDK that has not come
  // up.
  bool IsInitialized() const override { return false; }
  void LoadInterstitial(const std::string& unit) override { j_.push_back("mediation.LoadInterstitial " + unit); }
  bool IsInterstitialReady(const std::string&) const override { return false; }
  void ShowInterstitial(const std::string&, const std::string&) override {}
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedReady(const std::string&) const override { return false; }
  void ShowRewarded(const std::string&, const std::string&) override {}
  void CreateBanner(const std::string&, services::AdPosition) override {}
  void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
  void SetBannerBackgroundColor(const std::string&, engine::Color) override {}
  void SetBannerWidth(const std::string&, float) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
  void UpdateBannerPosition(const std::string&, services::AdPosition) override {}
  void DestroyBanner(const std::string&) override {}
  void CreateMrec(const std::string&, services::AdPosition) override {}
  void ShowMrec(const std::string&) override {}
  void HideMrec(const std::string&) override {}
  void UpdateMrecPosition(const std::string&, services::AdPosition) override {}
  void DestroyMrec(const std::string&) override {}

 private:
  Journal& j_;
};

class FakeAdManager final : public services::AdManagerSdk {
 public:
  explicit FakeAdManager(Journal& j) : j_(j) {}
  // The completion callback is not called, so whatever the caller put off until then does not run.
  void Initialize(std::function<void()>) override { j_.push_back("admanager.Initialize"); }
  void SetRaiseEventsOnFrameLoop(bool on) override {
    j_.push_back(std::string("admanager.FrameLoop ") + (on ? "on" : "off"));
  }
  void LoadAppOpen(const std::string&, const services::AdRequest&, FullScreenLoaded) override {}
  void LoadInterstitial(const std::string&, const services::AdRequest&, FullScreenLoaded) override {}
  // The pointer is null, so a caller has to test it before calling through it; CreateNativeLoader
  // does the same.
  std::shared_ptr<services::AdManagerBannerView> CreateBannerView(const std::string&, services::AdSize) override {
    return nullptr;
  }
  services::AdSize FullWidthAnchoredSize() const override { return {}; }
  std::shared_ptr<services::NativeAdLoader> CreateNativeLoader(const std::string&) override { return nullptr; }

 private:
  Journal& j_;
};

class FakeRemoteConfig final : public services::RemoteConfig {
 public:
  explicit FakeRemoteConfig(Journal& j) : j_(j) {}
  void SetDefaults(std::map<std::string, nlohmann::json>) override {}
  void Fetch(double, std::function<void(services::FetchOutcome)>) override {}
  void CancelFetches() override {}
  services::LastFetchInfo last_fetch_info() const override { return {}; }
  bool Activate() override { return false; }
  services::ConfigValue GetValue(std::string_view) const override { return {}; }
  // Records the question without answering it: code that needs the dependency status before it
  // goes on stops there.
  void CheckDependencies(std::function<void(services::DependencyStatus)>) override {
    j_.push_back("remote_config.CheckDependencies");
  }

 private:
  Journal& j_;
};

class FakeToasts final : public services::Toasts {
 public:
  explicit FakeToasts(Journal& j) : j_(j) {}
  void ShowToast(std::string text) override { j_.push_back("toasts.ShowToast " + text); }

 private:
  Journal& j_;
};

class FakeAnalytics final : public services::AnalyticsSink {
 public:
  explicit FakeAnalytics(Journal& j) : j_(j) {}
  // Keeps the name and drops the parameters, so the journal cannot show a wrong parameter.
  void LogEvent(std::string_view name, const services::AnalyticsParams&) override {
    j_.push_back("analytics.LogEvent " + std::string(name));
  }
  void TrackEvent(std::string_view, const services::AttributionValues&) override {}
  void TrackAdRevenue(const services::AttributionAdRevenue&) override {}

 private:
  Journal& j_;
};

// Answers every review request with NoConnection at the next Pump, as a store without a network
// would, so the game falls back to the store page.
class FakeReview final : public services::InAppReview {
 public:
  explicit FakeReview(Journal& j) : j_(j) {}
  void RequestReviewFlow(
      std::function<void(services::ReviewError, std::optional<services::ReviewTicket>)> done) override {
    j_.push_back("review.RequestReviewFlow");
    // Kept rather than called, so RequestReviewFlow returns before its answer arrives, as with an
    // asynchronous store.
    pending.push_back(std::move(done));
  }
  void LaunchReviewFlow(services::ReviewTicket,
                        std::function<void(services::ReviewError, const services::ReviewSheetResult&)>) override {
    j_.push_back("review.LaunchReviewFlow");
  }
  bool OpenStorePage() override {
    j_.push_back("review.OpenStorePage");
    return true;
  }
  const std::string& store_page() const override { return page_; }
  void Answer() {
    // Takes the whole list out before calling anything: a callback that asks for another review
    // appends to the emptied `pending`, which neither disturbs this loop nor gets answered before
    // the next Answer.
    for (auto& done : std::exchange(pending, {})) done(services::ReviewError::NoConnection, std::nullopt);
  }

 private:
  Journal& j_;
  std::string page_ = "https://store.example/app";
  std::vector<std::function<void(services::ReviewError, std::optional<services::ReviewTicket>)>> pending;
};

// The whole set; `journal` also gets "Start", "Pump", "Publish", "Settle" and "Stop" (the hub's
// steps), and "~" when the hub lets go of it.
class FakeServiceBackends final : public services::ServiceBackends {
 public:
  // The fakes keep references, not copies, so their entries interleave with this class's own in
  // call order. http_ gets no journal, so requests made through it leave no entry.
  explicit FakeServiceBackends(Journal& journal)
      : j_(journal),
        mediation_(journal),
        admanager_(journal),
        remote_(journal),
        toasts_(journal),
        analytics_(journal),
        review_(journal) {}
  ~FakeServiceBackends() override { j_.push_back("~"); }

  // Writes the file's name without its folder, so the entry does not depend on where the test put
  // it: valid settings from /tmp/x/services.json give "Start valid services.json", others "Start
  // off services.json".
  void Start(const services::ServicesSettingsRead& read, const std::filesystem::path& file) override {
    j_.push_back(std::string("Start ") + (read.valid() ? "valid " : "off ") + file.filename().string());
  }
  services::HttpClient& http() override { return http_; }
  services::RemoteConfig& remote_config() override { return remote_; }
  services::MediationSdk& mediation() override { return mediation_; }
  services::AdManagerSdk& admanager() override { return admanager_; }
  services::Toasts& toasts() override { return toasts_; }
  services::AnalyticsSink& analytics() override { return analytics_; }
  services::InAppReview& review() override { return review_; }
  void Pump() override {
    j_.push_back("Pump");
    // Comes after the "Pump" entry, so what the game does in its review callbacks, such as opening
    // the store page, is journalled behind the Pump that caused it.
    review_.Answer();
  }
  void Publish() override { j_.push_back("Publish"); }
  void Settle() override { j_.push_back("Settle"); }
  void Stop() override { j_.push_back("Stop"); }

 private:
  Journal& j_;
  services::HttpClient http_;
  FakeMediation mediation_;
  FakeAdManager admanager_;
  FakeRemoteConfig remote_;
  FakeToasts toasts_;
  FakeAnalytics analytics_;
  FakeReview review_;
};

}  // namespace testing_support
