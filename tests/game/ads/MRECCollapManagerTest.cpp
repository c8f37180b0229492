// The MREC overlay's cycle against the facade and the simulated networks: what is up at each moment
// after a sequence of shows, closes and popup stops, with the remote switches.
#include "game/ads/MRECCollapManager.h"

#include <algorithm>

#include "AdsFixture.h"

namespace ads_testing {
namespace {

using GamePortrait::MRECCollapManager;

// Show and Stop call the manager directly. Close goes through the button's on_click, so it works
// only once the manager has put its listener there.
enum class Act { Show, Close, Stop };

// What must hold `at` seconds into the timeline. All three flags are compared each time, so a case
// also states what has to be hidden. Most checks sit 0.1 s beside a switch, for example 29.9 and
// 30.1 around the overlay's return at 30.
struct Check {
  double at;
  bool overlay;
  bool banner;
  bool mrec;
};

// The two switches are set before the overlay is added. Acts and checks carry times in seconds on
// one common clock and are merged and sorted by the test, so neither list has to be in order.
struct TimelineCase {
  const char* name;
  bool overlay_on;
  bool show_mrec;
  std::vector<std::pair<double, Act>> acts;
  std::vector<Check> checks;
};

class OverlayTimeline : public AdsTest, public ::testing::WithParamInterface<TimelineCase> {
 public:
  // The MREC's last show or hide on the network was a show.
  bool MrecVisible() const {
    // Stays empty while the network has recorded neither a show nor a hide, so an MREC that was
    // never shown counts as hidden. Other recorded events, such as loads, leave it alone.
    std::string last;
    for (const std::string& e : Events("mediation", "mrec"))
      if (e == "show" || e == "hide") last = e;
    return last == "show";
  }
};

// Merges acts and checks into one list by time, steps frames up to each entry, then performs the
// act or compares the state.
TEST_P(OverlayTimeline, AlternatesBannerAndOverlayOnItsTimers) {
  const TimelineCase& c = GetParam();
  Build();
  remote->mrec_collap_on_off = c.overlay_on;
  remote->show_mrec = c.show_mrec;
  engine::Node* view = scene->CreateRoot("_mrecView");
  // The view starts hidden, so an overlay seen later was brought up by the manager.
  view->SetActive(false);
  auto* close = view->AddChild("_btnClose")->AddComponent<engine::Button>();
  auto* overlay = Add<MRECCollapManager>("MRECCollapManager", [&](MRECCollapManager& m) {
    m._mrecView = view;
    m._btnClose = close;
  });
  Frames(1);                                     // the close button is wired on the first frame
  std::vector<std::pair<double, int>> timeline;  // (time, index): acts first at equal times
  for (size_t i = 0; i < c.acts.size(); ++i) timeline.push_back({c.acts[i].first, int(i)});
  // The offset of 1000 tells checks from acts in the loop below: check 2 becomes index 1002 and is
  // read back as checks[2]. It also sorts checks after acts of the same time, as pairs compare
  // their second member on a tie. A case must therefore have at most 1000 acts.
  for (size_t i = 0; i < c.checks.size(); ++i) timeline.push_back({c.checks[i].at, 1000 + int(i)});
  std::sort(timeline.begin(), timeline.end());
  // Taken after the wiring frame, so second 0 of a case is the first moment the close button
  // works.
  const int64_t start = engine.time().frame_count;
  // Times become frame counts at 60 a second, rounded by the added 0.5: 5.1 s is 306 frames, even
  // if the product comes out a little below 306. An entry whose frame has already been reached
  // runs without a further step, so a check at the same time as an act sees its immediate effect.
  for (auto& [at, index] : timeline) {
    while (engine.time().frame_count - start < int64_t(at * 60 + 0.5)) Frames();
    if (index < 1000) {
      switch (c.acts[index].second) {
        case Act::Show: overlay->ShowCollap(); break;
        case Act::Close: close->on_click.Invoke(); break;
        case Act::Stop: overlay->HideAndStopCollap(); break;
      }
      continue;
    }
    const Check& check = c.checks[index - 1000];
    EXPECT_EQ(view->active_self(), check.overlay) << "overlay at " << check.at;
    EXPECT_EQ(facade->IsBannerShowing(), check.banner) << "banner at " << check.at;
    EXPECT_EQ(MrecVisible(), check.mrec) << "MREC at " << check.at;
  }
}

// The cases count on 5 s of overlay and then 25 s of waiting: up from 0 to 5, back at 30, down
// again at 35. A second show at 3 moves both ends, to 8 and 33. After a stop the frame is down and
// the banner stays hidden, while the network's last MREC event is still a show.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayTimeline,
    ::testing::Values(TimelineCase{"FiveSecondsEveryHalfMinute",
                                   true,
                                   true,
                                   {{0, Act::Show}},
                                   {{2, true, false, true},
                                    {5.1, false, true, false},
                                    {29.9, false, true, false},
                                    {30.1, true, false, true},
                                    {35.1, false, true, false}}},
                      // The show task still ends at 5 and restarts the wait: back at 30, not 27.
                      TimelineCase{"AnEarlyCloseShowsTheBannerAndTheOverlayReturnsAtThirty",
                                   true,
                                   true,
                                   {{0, Act::Show}, {2, Act::Close}},
                                   {{2.1, false, true, false}, {27.5, false, true, false}, {30.1, true, false, true}}},
                      TimelineCase{"ShowingAgainKeepsItUpFiveSecondsFromTheSecondShow",
                                   true,
                                   true,
                                   {{0, Act::Show}, {3, Act::Show}},
                                   {{5.5, true, false, true},
                                    {8.1, false, true, false},
                                    {32.9, false, true, false},
                                    {33.1, true, false, true}}},
                      TimelineCase{"APopupStopsTheCycleAndItsCloseBringsTheOverlayAtOnce",
                                   true,
                                   true,
                                   {{0, Act::Show}, {2, Act::Stop}, {40, Act::Show}},
                                   {{2.1, false, false, true}, {39.9, false, false, true}, {40.05, true, false, true}}},
                      TimelineCase{"SwitchedOffRemotelyOnlyTheBannerShows",
                                   false,
                                   true,
                                   {{0, Act::Show}},
                                   {{2, false, true, false}, {31, false, true, false}}},
                      TimelineCase{"WithoutTheMrecTheFrameStaysUpEmptyAndTheBannerHidden",
                                   true,
                                   false,
                                   {{0, Act::Show}},
                                   {{2, true, false, false}, {5.1, false, true, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

class MrecOverlayTest : public AdsTest {};

TEST_F(MrecOverlayTest, TestModeOnlyShowsTheBanner) {
  Build(/*debug=*/true);
  engine::Node* view = scene->CreateRoot("_mrecView");
  view->SetActive(false);
  // No close button is given here, since this test neither closes the overlay nor looks at its
  // wiring.
  auto* overlay = Add<MRECCollapManager>("MRECCollapManager", [&](MRECCollapManager& m) { m._mrecView = view; });
  overlay->ShowCollap();
  // Longer than the 30 s after which a normal cycle would have brought the overlay up a second
  // time.
  Seconds(31);
  EXPECT_FALSE(view->active_self());
  EXPECT_TRUE(facade->IsBannerShowing());
  // With no reload task running, no wait is left that could raise the overlay after the test stops
  // looking.
  EXPECT_FALSE(overlay->ReloadCollapTask().IsRunning());
}

}  // namespace
}  // namespace ads_testing
