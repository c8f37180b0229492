// The mediation network: every event on the frame loop, loads that take their time and sometimes
// fail, full-screen views the player closes, banners and MRECs, and a network that never starts.
#include "services/ads/MediationNetwork.h"

#include "services/ads/AdFixture.h"

namespace {

using services::AdError;
using services::AdInfo;
using services::AdPosition;
using testing_support::AdTest;

// 80 letters and 6 more characters, 86 in all. Initialize starts the network with this key, and a
// test below shows another one refused.
const std::string kKey = std::string(80, 'k') + "abc-_9";
// One id for each format, differing in the first digit, so that a call on one unit cannot be
// answered by another.
const std::string kInter = "0123456789abcdef", kRewarded = "1123456789abcdef", kBanner = "2123456789abcdef",
                  kMrec = "3123456789abcdef";

// Watch hangs one set of handlers on each format, which log "format.event" with its thread and
// keep the latest error and payment; Start does that and then brings the network up. A test that
// needs the network not yet started calls Watch alone. The kept values are plain members without a
// lock, which holds only while events arrive on the frame loop.
class MediationTest : public AdTest {
 protected:
  // Notes every event of every format with the thread it came on.
  void Watch() {
    // The format is copied into each handler since the handlers outlive this call; the reference
    // to the events is used only while subscribing.
    auto watch = [this](services::MediationNetwork::Events& e, const std::string& format) {
      e.loaded.Subscribe(this, [this, format](const std::string&, const AdInfo&) { log.Note(format + ".loaded"); });
      // Load and display failures of every format write the same last_error, so a test must read
      // it before another failure replaces it.
      e.load_failed.Subscribe(this, [this, format](const std::string&, const AdError& err) {
        log.Note(format + ".load_failed");
        last_error = err;
      });
      e.displayed.Subscribe(this,
                            [this, format](const std::string&, const AdInfo&) { log.Note(format + ".displayed"); });
      e.display_failed.Subscribe(this, [this, format](const std::string&, const AdError& err, const AdInfo&) {
        log.Note(format + ".display_failed");
        last_error = err;
      });
      e.clicked.Subscribe(this, [this, format](const std::string&, const AdInfo&) { log.Note(format + ".clicked"); });
      e.hidden.Subscribe(this, [this, format](const std::string&, const AdInfo&) { log.Note(format + ".hidden"); });
      e.revenue_paid.Subscribe(this, [this, format](const std::string&, const AdInfo& info) {
        log.Note(format + ".paid");
        last_paid = info;
      });
      e.reward_received.Subscribe(this, [this, format](const std::string&, const services::AdReward&, const AdInfo&) {
        log.Note(format + ".reward");
      });
    };
    watch(mediation().interstitial, "interstitial");
    watch(mediation().rewarded, "rewarded");
    watch(mediation().banner, "banner");
    watch(mediation().mrec, "mrec");
    mediation().on_initialized.Subscribe(this, [this] { log.Note("initialized"); });
    // True when the game is paused and false when it returns, in the order the app reports them.
    engine.app().on_pause.Subscribe(this, [this](bool paused) { pauses.push_back(paused); });
  }
  // Must come before loads that are meant to succeed, since a load before the start fails. A
  // network that does not come up fails here after at most 20 simulated seconds.
  void Start() {
    Watch();
    mediation().Initialize(kKey);
    ASSERT_TRUE(Until([&] { return mediation().IsInitialized(); }));
  }

  testing_support::ThreadLog log;
  AdError last_error;
  AdInfo last_paid;
  std::vector<bool> pauses;
};

TEST_F(MediationTest, EveryEventKindArrivesOnTheFrameLoop) {
  Start();
  mediation().LoadInterstitial(kInter);
  mediation().LoadRewarded(kRewarded);
  mediation().CreateBanner(kBanner, AdPosition::BottomCenter);
  mediation().CreateMrec(kMrec, AdPosition::BottomCenter);
  ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter) && mediation().IsRewardedReady(kRewarded); }));
  mediation().ShowInterstitial(kInter, "click_theme");
  // The full-screen view is up as soon as the show call returns, so its creative can be tapped
  // without a frame in between.
  Tap("creative");
  ASSERT_TRUE(Until([&] { return overlay().full_screen()->closable; }));
  Tap("close");
  Frames(2);
  mediation().ShowRewarded(kRewarded, "");
  // The close has to wait for the reward, because closing early forfeits it and the event would
  // not come.
  ASSERT_TRUE(Until([&] { return log.Has("rewarded.reward"); }));
  Tap("close");
  mediation().ShowBanner(kBanner);
  mediation().ShowMrec(kMrec);
  // Both views were created at the bottom centre; moving this one to the top keeps the two taps
  // below on separate targets.
  mediation().UpdateMrecPosition(kMrec, AdPosition::TopCenter);
  Frames(2);
  Tap("banner");
  Tap("mrec");
  mediation().ShowInterstitial(kInter, "click_reset");  // nothing ready: display failed
  // With a fill of 0 the next rewarded load fails, which supplies "rewarded.load_failed".
  services::StandInServices::Of(hub()).ChangeAdBehaviour({{"mediation", {{"rewarded", {{"fill", 0}}}}}});
  mediation().LoadRewarded(kRewarded);
  Seconds(1);

  for (const std::string& kind :
       {"initialized", "interstitial.loaded", "interstitial.displayed", "interstitial.paid", "interstitial.clicked",
        "interstitial.hidden", "interstitial.display_failed", "rewarded.loaded", "rewarded.displayed", "rewarded.paid",
        "rewarded.reward", "rewarded.hidden", "rewarded.load_failed", "banner.loaded", "banner.paid", "banner.clicked",
        "mrec.loaded", "mrec.paid", "mrec.clicked"}) {
    SCOPED_TRACE(kind);
    // An event that never came has a default thread id, so this checks that the event arrived as
    // well as where.
    EXPECT_EQ(log.ThreadOf(kind), main_thread);
  }
  // The trace says so too.
  for (auto& [type, fields] : records)
    if (type == "ad") EXPECT_EQ(fields["thread"], "main") << fields.dump();
}

TEST_F(MediationTest, LoadsTakeTheirTimeAndFailAsTold) {
  Start();
  struct Case {
    std::string name;
    nlohmann::json behaviour;
    bool fills;
    int code;
    double seconds;
  };
  for (const Case& c :
       {Case{"default", nlohmann::json::object(), true, 0, 0.3}, Case{"slow", {{"load_seconds", 2.0}}, true, 0, 2.0},
        Case{"no fill", {{"fill", 0}, {"load_seconds", 0.3}}, false, services::kAdErrorNoFill, 0.3},
        Case{"forced error", {{"fill", 1}, {"fail", {{"code", 3}, {"message", "Timeout"}}}}, false, 3, 0.3}}) {
    SCOPED_TRACE(c.name);
    // The change has to be accepted before the clock is read, or the case would measure the
    // behaviour of the one before.
    ASSERT_EQ(services::StandInServices::Of(hub()).ChangeAdBehaviour({{"mediation", {{"interstitial", c.behaviour}}}}),
              "");
    const double start = engine.time().real_time;
    std::string answered;
    // The address of the local string is the subscriber key, so these handlers can be removed
    // without touching those Watch added under the fixture.
    mediation().interstitial.loaded.Subscribe(&answered,
                                              [&](const std::string&, const AdInfo&) { answered = "loaded"; });
    mediation().interstitial.load_failed.Subscribe(&answered,
                                                   [&](const std::string&, const AdError&) { answered = "failed"; });
    // The case name serves as the unit id, so an advertisement left ready by an earlier case
    // cannot pass for this one's.
    mediation().LoadInterstitial(c.name);
    ASSERT_TRUE(Until([&] { return !answered.empty(); }));
    // Both handlers must go before the string does at the end of this pass, or the next case would
    // call into a dead local.
    mediation().interstitial.loaded.Unsubscribe(&answered);
    mediation().interstitial.load_failed.Unsubscribe(&answered);
    const double took = engine.time().real_time - start;
    // The small allowance absorbs rounding in the summed frame times. At 60 frames a second the
    // upper margin is three frames: a load of 0.3 s may be answered from 0.3 s to just under 0.35
    // s.
    EXPECT_GE(took, c.seconds - 1e-6);
    EXPECT_LT(took, c.seconds + 0.05);  // the frame after the load time
    EXPECT_EQ(answered, c.fills ? "loaded" : "failed");
    EXPECT_EQ(mediation().IsInterstitialReady(c.name), c.fills);
    if (!c.fills) EXPECT_EQ(last_error.code, c.code);
    // Behaviour stays until it is changed, so each case puts it back: the forced error names no
    // load time yet expects 0.3 s.
    services::StandInServices::Of(hub()).ChangeAdBehaviour(
        {{"mediation", {{"interstitial", {{"fail", nullptr}, {"fill", 1}, {"load_seconds", 0.3}}}}}});
  }
}

TEST_F(MediationTest, AnInterstitialClosesOnlyAfterItsCountdownAndPausesTheGameMeanwhile) {
  Start();
  mediation().LoadInterstitial(kInter);
  ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter); }));
  mediation().ShowInterstitial(kInter, "break_ads");
  // Showing takes the advertisement out of stock at once, not when it is closed.
  EXPECT_FALSE(mediation().IsInterstitialReady(kInter));  // used up
  Frames(2);
  EXPECT_EQ(pauses, std::vector<bool>{true});
  std::string why;
  EXPECT_FALSE(overlay().TargetPoint("close", why));
  EXPECT_EQ(why, "the close button does not work yet");
  // A tap where the close button will be does nothing yet, and the game never sees it.
  const engine::PixelRect close{540 - 44 * 1.5f, 12 * 1.5f, 32 * 1.5f, 32 * 1.5f};
  // At 1.5 pixels to the dp the button starts at 540 - 66 = 474 across and 18 down and is 48 wide
  // and high, so the tap lands at 498, 42. TargetPoint refuses to give this point during the
  // countdown, so it is worked out by hand.
  TapAt(close.center());
  // Nothing is left for the game to take: the overlay swallows the tap even while the button does
  // not work.
  EXPECT_TRUE(engine.input().Take().empty());
  EXPECT_NE(overlay().full_screen(), nullptr);
  EXPECT_FALSE(log.Has("interstitial.clicked"));
  // 180 frames take the view past its countdown; were it still running, the Tap below would fail
  // for want of a target.
  Seconds(3);
  Tap("close");
  EXPECT_EQ(overlay().full_screen(), nullptr);
  Frames(2);
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(last_paid.placement, "break_ads");
  // Micros are millionths, so 1500 is 0.0015 of a currency unit.
  EXPECT_EQ(last_paid.revenue.value_micros, 1500);
  EXPECT_EQ(last_paid.network_name, "MixStage House");
  // No click stands between "paid" and "close", so the early tap left no record either.
  EXPECT_EQ(Events("mediation", "interstitial"),
            (std::vector<std::string>{"load", "loaded", "show", "impression", "paid", "close"}));
}

TEST_F(MediationTest, ClosingARewardedAdvertisementEarlyForfeitsTheReward) {
  Start();
  mediation().LoadRewarded(kRewarded);
  ASSERT_TRUE(Until([&] { return mediation().IsRewardedReady(kRewarded); }));
  mediation().ShowRewarded(kRewarded, "");
  // Late enough for the close button to work and too early for the reward.
  Seconds(2);
  Tap("close");
  // Five more seconds show that the reward does not turn up after the close.
  Seconds(5);
  EXPECT_TRUE(log.Has("rewarded.hidden"));
  EXPECT_FALSE(log.Has("rewarded.reward"));
  // A display that fails uses the advertisement up and shows nothing.
  services::StandInServices::Of(hub()).ChangeAdBehaviour({{"mediation", {{"rewarded", {{"display_fails", true}}}}}});
  // The load still succeeds under this setting; the failure comes only at the show, which is why
  // the unit must first be ready.
  mediation().LoadRewarded(kRewarded);
  ASSERT_TRUE(Until([&] { return mediation().IsRewardedReady(kRewarded); }));
  mediation().ShowRewarded(kRewarded, "");
  Frames(2);
  EXPECT_TRUE(log.Has("rewarded.display_failed"));
  EXPECT_EQ(last_error.code, services::kAdErrorDisplayFailed);
  EXPECT_EQ(overlay().full_screen(), nullptr);
  EXPECT_FALSE(mediation().IsRewardedReady(kRewarded));
}

TEST_F(MediationTest, BannersShowOnceLoadedAndPayOncePerLoad) {
  Start();
  mediation().CreateBanner(kBanner, AdPosition::BottomCenter);
  // Shown before its load is answered: the request is remembered, and the banner appears once the
  // load is in.
  mediation().ShowBanner(kBanner);
  std::string why;
  EXPECT_FALSE(overlay().TargetPoint("banner", why));  // nothing to show before it loaded
  ASSERT_TRUE(Until([&] { return log.Has("banner.paid"); }));
  mediation().HideBanner(kBanner);
  mediation().ShowBanner(kBanner);
  Seconds(1);
  // Creating the banner starts its load, so "load" comes first. Hiding and showing again add only
  // their own records, with no second impression or payment for the same load.
  EXPECT_EQ(Events("mediation", "banner"),
            (std::vector<std::string>{"load", "show", "loaded", "impression", "paid", "hide", "show"}));
  // A tap on the banner is the banner's, not the game's.
  Tap("banner");
  EXPECT_TRUE(engine.input().Take().empty());
  EXPECT_TRUE(Until([&] { return log.Has("banner.clicked"); }, 1));
  // Calls on a unit that was never created are harmless and say so.
  engine::LogCapture capture;
  mediation().ShowMrec("ffffffffffffffff");
  EXPECT_TRUE(capture.HasContaining(engine::LogLevel::Warning, "which was never created"));
}

TEST_F(MediationTest, LoadsBeforeTheStartFailAndAWrongKeyNeverStarts) {
  // Watch and not Start, as the first load must meet a network that was never initialized.
  Watch();
  mediation().LoadInterstitial(kInter);
  Frames(2);
  EXPECT_EQ(last_error.code, services::kAdErrorNotInitialized);
  engine::LogCapture capture;
  mediation().Initialize("not the key");
  Seconds(2);
  EXPECT_FALSE(mediation().IsInitialized());
  EXPECT_TRUE(capture.Has(engine::LogLevel::Error,
                          "Mediation network: the SDK key is not this application's; it does not start"));
  // The refusal must not give away the right key, so no captured line may contain it.
  for (const engine::LogLine& line : capture.lines()) EXPECT_EQ(line.text.find(kKey), std::string::npos);
}

TEST_F(MediationTest, ASimulatedRunRepeatsExactly) {
  // Each run builds its own folder, engine and hub instead of using the fixture's, so the second
  // starts from the same state as the first. The folder is declared first and so outlives the
  // engine.
  auto run = [](std::vector<std::string>& events) {
    testutil::TempDir dir;
    engine::Engine engine({(dir.path() / "data").string(), "d"});
    services::ServiceHub& hub = services::ServiceHub::Of(engine);
    // Subscribed before Configure, so that records made while configuring are compared as well.
    hub.on_record.Subscribe(&events, [&](std::string_view, const nlohmann::json& f) { events.push_back(f.dump()); });
    hub.Configure(testing_support::WriteServicesSettings(dir.path(), testing_support::ValidServicesSettings()));
    services::StandInServices::Of(hub).ChangeAdBehaviour(
        {{"mediation", {{"all", {{"fill", 0.5}, {"load_seconds", 0.2}}}}}});
    // The loads wait for the start, as earlier ones would fail at once. Counting from 10 gives the
    // suffixes 10 to 17, eight different ids of equal length.
    hub.mediation().on_initialized.Subscribe(&events, [&] {
      for (int i = 0; i < 8; ++i) hub.mediation().LoadInterstitial("aaaaaaaaaaaaaa" + std::to_string(10 + i));
    });
    hub.mediation().Initialize(kKey);
    engine.StepSimFrames(120);
  };
  std::vector<std::string> first, second;
  run(first);
  run(second);
  EXPECT_EQ(first, second);
  // Both outcomes must occur: with a fill of 0.5 the runs are equal only if the draws repeat, and
  // a list without failures or without loads would not show that.
  EXPECT_NE(std::count_if(first.begin(), first.end(),
                          [](const std::string& e) { return e.find("\"failed\"") != std::string::npos; }),
            0);
  EXPECT_NE(std::count_if(first.begin(), first.end(),
                          [](const std::string& e) { return e.find("\"loaded\"") != std::string::npos; }),
            0);
}

class MediationOffTest : public AdTest {
 protected:
  // Static because it runs to make the base class's argument, before this object exists. One
  // malformed unit id is the only change to otherwise valid settings.
  static nlohmann::json Broken() {
    nlohmann::json doc = testing_support::ValidServicesSettings();
    doc["mediation"]["mrec_unit"] = "NOT-HEX";
    return doc;
  }
  // The document has to go in through the constructor, since SetUp writes the file and configures
  // the hub before a test body runs.
  MediationOffTest() : AdTest(Broken()) {}
};

TEST_F(MediationOffTest, BrokenSettingsKeepTheNetworkFromStarting) {
  engine::LogCapture capture;
  // The key is the right one here, so the settings alone keep the network off; that is told as a
  // warning, where a wrong key is an error.
  mediation().Initialize(kKey);
  Seconds(1);
  EXPECT_FALSE(mediation().IsInitialized());
  EXPECT_TRUE(capture.Has(engine::LogLevel::Warning, "Mediation network: ads are off for this run; it does not start"));
}

}  // namespace
