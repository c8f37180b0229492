// The ad-manager network: app-open and native events on the network's own thread, interstitial and
// banner events on the frame loop when asked, the collapsible banner's states, native widgets.
#include "services/ads/AdManagerNetwork.h"

#include <set>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "services/ads/AdFixture.h"

namespace {

using services::AdError;
using services::AdManagerFullScreenAd;
using services::AdRequest;
using testing_support::AdTest;

// Each handler reports through Note, which runs on the handler's own thread and keeps that
// thread's id when the network calls it its own. LoadFullScreen and ShowClickClose step frames to
// bring the events about. Once they are in, Where turns the id held in the log into a word the
// tests compare: main, sdk, never or elsewhere.
class AdManagerTest : public AdTest {
 protected:
  // The thread a handler ran on: the frame loop, the network's own, or another (a fault).
  std::string Where(std::thread::id id) {
    if (id == main_thread) return "main";
    // ThreadOf gives a default id for an event that was not noted, so a missing event reads as
    // "never" and fails a comparison with "main" or "sdk".
    if (id == std::thread::id{}) return "never";
    return network_threads.count(id) ? "sdk" : "elsewhere";
  }
  // OnNetworkThread has to be asked here, on the handler's thread; from the test body it would
  // speak of the wrong thread. The lock covers only the set, as the log has its own.
  void Note(const std::string& what) {
    {
      std::lock_guard lock(mutex);
      if (admanager().OnNetworkThread()) network_threads.insert(std::this_thread::get_id());
    }
    log.Note(what);
  }
  // Loads a full-screen advertisement and subscribes to all its events.
  std::shared_ptr<AdManagerFullScreenAd> LoadFullScreen(bool app_open) {
    // Both locals are captured by reference and may be written from the network's thread while
    // this function steps frames, hence the mutex around each use of the pointer.
    std::shared_ptr<AdManagerFullScreenAd> got;
    std::mutex m;
    const std::string name = app_open ? "app_open" : "interstitial";
    // The event is noted before the pointer is set, so once the wait below sees an advertisement
    // the log already has its "loaded" entry.
    auto done = [&, name](std::shared_ptr<AdManagerFullScreenAd> ad, std::optional<AdError>) {
      Note(name + ".loaded");
      std::lock_guard lock(m);
      got = ad;
    };
    if (app_open) admanager().LoadAppOpen("test/app_open", AdRequest{}, done);
    else admanager().LoadInterstitial("test/interstitial", AdRequest{{"music"}, {}}, done);
    Until([&] {
      std::lock_guard lock(m);
      return got != nullptr;
    });
    // A failed load leaves the pointer null, so the wait runs to its limit of 20 simulated seconds
    // and the caller gets null, which it must check before use.
    if (!got) return nullptr;
    // Subscribing comes after the load and before any Show, so the display events find their
    // handlers in place. The name is copied because the handlers outlive this call.
    got->on_opened.Subscribe(this, [this, name] { Note(name + ".opened"); });
    got->on_impression.Subscribe(this, [this, name] { Note(name + ".impression"); });
    got->on_paid.Subscribe(this, [this, name](const services::AdRevenue&) { Note(name + ".paid"); });
    got->on_clicked.Subscribe(this, [this, name] { Note(name + ".clicked"); });
    got->on_closed.Subscribe(this, [this, name] { Note(name + ".closed"); });
    got->on_failed_to_show.Subscribe(this, [this, name](const AdError&) { Note(name + ".failed_to_show"); });
    return got;
  }
  // Shows it, taps its creative and closes it when the close button works.
  void ShowClickClose(AdManagerFullScreenAd& ad) {
    ad.Show();
    Frames(2);
    Tap("creative");
    // The view is tested for null before its flag is read. A failed ASSERT leaves only this
    // helper, and the test body goes on.
    ASSERT_TRUE(Until([&] { return overlay().full_screen() && overlay().full_screen()->closable; }));
    Tap("close");
    Frames(2);
  }

  testing_support::ThreadLog log;
  std::mutex mutex;
  // Filled by Note and read by Where; an id missing here that is not the main thread's either
  // counts as "elsewhere".
  std::set<std::thread::id> network_threads;
};

TEST_F(AdManagerTest, AppOpenAndNativeRaiseOnTheNetworkThreadInterstitialAndBannerOnTheFrameLoop) {
  // Asking for the frame loop moves interstitial and banner events there, while app-open and
  // native events stay on the network's thread; the table below holds both halves of that rule.
  admanager().SetRaiseEventsOnFrameLoop(true);
  admanager().Initialize([this] { Note("initialized"); });

  auto app_open = LoadFullScreen(true);
  ASSERT_TRUE(app_open);
  ShowClickClose(*app_open);
  app_open->Show();  // a second show fails
  Frames(2);

  auto inter = LoadFullScreen(false);
  ASSERT_TRUE(inter);
  ShowClickClose(*inter);
  inter->Show();
  Frames(2);

  auto banner = admanager().CreateBannerView("test/banner", services::AdSize::AnchoredAdaptive(360));
  banner->on_loaded.Subscribe(this, [this] { Note("banner.loaded"); });
  banner->on_paid.Subscribe(this, [this](const services::AdRevenue&) { Note("banner.paid"); });
  banner->on_clicked.Subscribe(this, [this] { Note("banner.clicked"); });
  banner->on_full_screen_opened.Subscribe(this, [this] { Note("banner.opened"); });
  banner->on_full_screen_closed.Subscribe(this, [this] { Note("banner.closed"); });
  banner->on_load_failed.Subscribe(this, [this](const AdError&) { Note("banner.load_failed"); });
  // The extra makes the banner come up expanded, which is why the first tap below can be on
  // "collapse".
  banner->LoadAd(AdRequest{{}, {{"collapsible", "bottom"}}});
  banner->Show();
  ASSERT_TRUE(Until([&] { return log.Has("banner.paid"); }));
  // The first collapse ends the expansion the banner began by itself and raises neither event. The
  // expand and the second collapse give "opened" and "closed", and the last tap is for "clicked".
  Tap("collapse");
  Tap("expand");
  Tap("collapse");
  Tap("collapsible");

  auto loader = admanager().CreateNativeLoader("test/native");
  std::shared_ptr<services::NativeAd> native;
  std::mutex m;
  // This runs on the network's thread, so the pointer is handed over under the lock that the wait
  // below takes too.
  loader->on_loaded.Subscribe(this, [&](std::shared_ptr<services::NativeAd> ad) {
    Note("native.loaded");
    std::lock_guard lock(m);
    native = ad;
  });
  loader->on_failed.Subscribe(this, [this](const AdError&) { Note("native.failed"); });
  loader->on_clicked.Subscribe(this, [this] { Note("native.clicked"); });
  loader->on_closed.Subscribe(this, [this] { Note("native.closed"); });
  loader->LoadAd(AdRequest{});
  ASSERT_TRUE(Until([&] {
    std::lock_guard lock(m);
    return native != nullptr;
  }));
  // The game's widget for the advertisement, on a canvas.
  engine::Scene* scene = engine.scenes().CreateScene("Native");
  engine::Node* canvas = scene->CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::Node* cta = canvas->AddChild("cta");
  // Centred with no offset on the 540 by 960 screen, the widget has its middle at 270, 480, the
  // point tapped below.
  cta->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {400, 200}, {0, 0});
  native->on_impression.Subscribe(this, [this] { Note("native.impression"); });
  native->on_paid.Subscribe(this, [this](const services::AdRevenue&) { Note("native.paid"); });
  native->RegisterCallToActionNode(cta);
  Frames(2);
  TapAt({270, 480});
  // 90 frames, so that both the click and the later close are noted before the table is checked.
  Seconds(1.5);
  // With nothing to fill them, the next two loads bring the failure events of the native loader
  // and the banner, the last ones the table needs.
  services::StandInServices::Of(hub()).ChangeAdBehaviour(
      {{"admanager", {{"native", {{"fill", 0}}}, {"collapsible_banner", {{"fill", 0}}}}}});
  loader->LoadAd(AdRequest{});
  banner->LoadAd(AdRequest{});
  Seconds(1);

  const std::map<std::string, std::string> expected = {
      {"initialized", "main"},
      {"app_open.loaded", "sdk"},
      {"app_open.opened", "sdk"},
      {"app_open.impression", "sdk"},
      {"app_open.paid", "sdk"},
      {"app_open.clicked", "sdk"},
      {"app_open.closed", "sdk"},
      {"app_open.failed_to_show", "sdk"},
      {"interstitial.loaded", "main"},
      {"interstitial.opened", "main"},
      {"interstitial.impression", "main"},
      {"interstitial.paid", "main"},
      {"interstitial.clicked", "main"},
      {"interstitial.closed", "main"},
      {"interstitial.failed_to_show", "main"},
      {"banner.loaded", "main"},
      {"banner.paid", "main"},
      {"banner.opened", "main"},
      {"banner.closed", "main"},
      {"banner.clicked", "main"},
      {"banner.load_failed", "main"},
      {"native.loaded", "sdk"},
      {"native.impression", "sdk"},
      {"native.paid", "sdk"},
      {"native.clicked", "sdk"},
      {"native.closed", "sdk"},
      {"native.failed", "sdk"},
  };
  // The log gives the thread an event last ran on, so an event raised more than once is judged by
  // its latest call.
  for (const auto& [event, thread] : expected) EXPECT_EQ(Where(log.ThreadOf(event)), thread) << event;
  // The trace names the thread as the handlers saw it.
  for (auto& [type, fields] : records) {
    // Load and show records stand for the test's own calls, not for answers from the network, so
    // the thread rule by format does not apply to them.
    if (type != "ad" || fields["event"] == "load" || fields["event"] == "show" || fields["event"] == "init") continue;
    const std::string format = fields.value("format", "");
    const bool sdk = format == "app_open" || format == "native";
    EXPECT_EQ(fields["thread"], sdk ? "sdk" : "main") << fields.dump();
  }
}

// The same interstitial steps as above, but without the request for the frame loop, now give "sdk"
// where the other test expects "main".
TEST_F(AdManagerTest, WithoutAskingEveryEventComesOnTheNetworkThread) {
  auto inter = LoadFullScreen(false);
  ASSERT_TRUE(inter);
  ShowClickClose(*inter);
  for (const char* event : {"interstitial.loaded", "interstitial.opened", "interstitial.paid", "interstitial.closed"})
    EXPECT_EQ(Where(log.ThreadOf(event)), "sdk") << event;
}

TEST_F(AdManagerTest, TheCollapsibleBannerComesUpExpandedAndOpensOnlyByThePlayer) {
  admanager().SetRaiseEventsOnFrameLoop(true);
  auto banner = admanager().CreateBannerView("test/banner", services::AdSize::AnchoredAdaptive(360));
  // Plain counters will do without a lock, because banner events were asked onto the frame loop.
  int opened = 0, closed = 0;
  banner->on_full_screen_opened.Subscribe(this, [&] { ++opened; });
  banner->on_full_screen_closed.Subscribe(this, [&] { ++closed; });
  banner->LoadAd(AdRequest{{}, {{"collapsible", "bottom"}}});
  // Time for the load to finish, so that the missing target below is due to the missing Show and
  // not to a banner still loading.
  Seconds(0.5);
  std::string why;
  EXPECT_FALSE(overlay().TargetPoint("collapse", why)) << "hidden until shown";
  banner->Show();
  Frames();
  EXPECT_TRUE(overlay().TargetPoint("collapse", why)) << why;
  Tap("collapse");
  // Neither count can go below zero, so a sum of zero means that neither event came.
  EXPECT_EQ(opened + closed, 0);  // the first expansion was the banner's own
  Tap("expand");
  Tap("collapse");
  Frames(2);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(banner->response_info().ad_source_name, "House Ads");
  banner->Destroy();
  Frames();
  // One frame after Destroy the banner no longer offers a place to tap.
  EXPECT_FALSE(overlay().TargetPoint("collapsible", why));
  // A banner loaded without the extra starts collapsed.
  auto plain = admanager().CreateBannerView("test/banner", services::AdSize::AnchoredAdaptive(360));
  plain->LoadAd(AdRequest{});
  plain->Show();
  Seconds(0.5);
  EXPECT_TRUE(overlay().TargetPoint("expand", why)) << why;
}

TEST_F(AdManagerTest, AdSizesGrowWithTheWidth) {
  EXPECT_EQ(services::AdSize::AnchoredAdaptive(320).height, 50);
  EXPECT_EQ(services::AdSize::AnchoredAdaptive(360).height, 54);
  EXPECT_EQ(services::AdSize::AnchoredAdaptive(800).height, 90);
  // The fixture's screen is 540 pixels wide and 1.5 pixels make one dp, so 540 / 1.5 = 360;
  // turned, 960 / 1.5 = 640. The size follows the screen as it is at the time of the call.
  EXPECT_EQ(admanager().FullWidthAnchoredSize().width, 360);
  engine.device().set_screen_size(960, 540);  // turned: 640 dp wide
  EXPECT_EQ(admanager().FullWidthAnchoredSize().width, 640);
}

}  // namespace
