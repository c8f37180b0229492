// The popups over the stage and the home screen: the rating's stars and review, the ad break's
// frozen time, the tutorial's and the settings' pop-in, local switches and the orientation anchors.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemActions.h"
#include "game/stage/StageFixture.h"
#include "game/ui/BreakAdsPopup.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/TutorialPopup.h"
#include "game/ui/UIManager.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/overlay/ServiceOverlay.h"
#include "services/review/ReviewService.h"

namespace {

using stage_testing::StageTest;

class PopupsTest : public StageTest {
 protected:
  template <class T>
  T* Popup() {
    return UIManager::Instance()->GetPopup<T>();
  }
  std::vector<std::string> Stars(RateUsPopup* rate) {
    std::vector<std::string> out;
    for (auto& img : rate->_imgArray) out.push_back(img->sprite == rate->_goldStar ? "gold" : "silver");
    return out;
  }
  std::vector<engine::SystemRequest> requests;
  void WatchSystem() {
    engine::SystemActions::Of(world.engine).on_request.Subscribe(this, [this](const engine::SystemRequest& r) {
      requests.push_back(r);
    });
  }
};

TEST_F(PopupsTest, TheThirdStarLightsOneByOneConcludesByItselfAndClosesWithoutAReview) {
  WatchSystem();
  auto* rate = Popup<RateUsPopup>();
  rate->OnShow();
  EXPECT_FALSE(rate->_btnRate->interactable);
  EXPECT_FALSE(rate->_btnNoThanks->node()->active_self());
  // Buttons count from zero, so this is the third star. The first star must light inside the click
  // itself, as no frame runs before the next check.
  rate->_btnArray[2]->on_click.Invoke();
  using S = std::vector<std::string>;
  EXPECT_EQ(Stars(rate), (S{"gold", "silver", "silver", "silver", "silver"}));
  world.Step(6);  // 0.1 s
  EXPECT_EQ(Stars(rate), (S{"gold", "gold", "silver", "silver", "silver"}));
  world.Step(12);
  EXPECT_EQ(Stars(rate), (S{"gold", "gold", "gold", "silver", "silver"}));
  world.Step(12);  // 0.5 s: the last picture has waited, the rating concludes with index 2
  EXPECT_TRUE(rate->_btnRate->interactable);
  // The count holds the zero-based index of the pressed star: three gold stars give 2.
  EXPECT_EQ(rate->_rateCount, 2);
  // The wait of 0.85 s is 51 frames. At 50 the popup must still be open and at 52 it must be gone,
  // which pins the closing to a two-frame window.
  world.Step(50);  // 0.2 + 0.5 + 0.15 later
  EXPECT_TRUE(rate->IsShowing());
  world.Step(2);
  EXPECT_FALSE(rate->IsShowing());
  EXPECT_TRUE(requests.empty()) << "no review, no store page";
  // Reopened: no star lit, the rate button off again.
  rate->OnShow();
  EXPECT_EQ(Stars(rate), (S{"silver", "silver", "silver", "silver", "silver"}));
  EXPECT_FALSE(rate->_btnRate->interactable);
  EXPECT_EQ(rate->_rateCount, 0);
}

TEST_F(PopupsTest, TheFifthStarAsksForAReviewAndWithoutANetworkTheStorePageOpens) {
  WatchSystem();
  // Set before the star is pressed, so the network is already unreachable when the rating
  // concludes.
  world.engine.device().set_reachability_override(engine::Reachability::NotReachable);
  auto* rate = Popup<RateUsPopup>();
  rate->OnShow();
  rate->_btnArray[4]->on_click.Invoke();
  world.Step(40);
  // Fatal on a mismatch, because the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, engine::SystemRequest::Kind::OpenUrl);
  EXPECT_EQ(requests[0].target, services::ServiceHub::Of(world.engine).review().store_page());
}

// Taps on the fifth star (which asks for a review) followed by more taps: each opening concludes
// once, so one review sheet comes up, the store page never opens over it, the popup closes once and
// a new opening is not closed by anything of the last one.
struct ExtraTapCase {
  const char* what;
  double after;  // seconds after the first tap
  int star;      // star index tapped then; -1: the rate button
  std::vector<std::string> stars_after;
};

TEST_F(PopupsTest, EachOpeningConcludesOnceWhateverIsTappedAfter) {
  using S = std::vector<std::string>;
  const S five(5, "gold");
  const ExtraTapCase cases[] = {
      {"the fifth star again 0.1 s later", 0.1, 4, five},
      {"the fifth star again after the conclusion", 0.6, 4, five},
      {"the rate button after the conclusion", 0.6, -1, five},
      {"the first star after the conclusion", 0.6, 0, five},
  };
  WatchSystem();
  auto* rate = Popup<RateUsPopup>();
  services::ServiceOverlay& overlay = services::StandInServices::Of(services::ServiceHub::Of(world.engine)).overlay();
  for (const ExtraTapCase& c : cases) {
    SCOPED_TRACE(c.what);
    requests.clear();
    rate->OnShow();
    rate->_btnArray[4]->on_click.Invoke();
    world.Step(int(c.after * 60 + 0.5));
    (c.star < 0 ? rate->_btnRate : rate->_btnArray[size_t(c.star)])->on_click.Invoke();
    world.Step(40);
    EXPECT_EQ(Stars(rate), c.stars_after);
    EXPECT_TRUE(overlay.review_sheet_up());
    int steps = 0;
    while (rate->IsShowing() && steps++ < 300) world.Step();
    ASSERT_FALSE(rate->IsShowing());
    rate->OnShow();
    world.Step(120);
    EXPECT_TRUE(rate->IsShowing()) << "the next opening stays open";
    EXPECT_TRUE(requests.empty()) << "no store page: " << requests.size();
    // The player declines the sheet; the popup is closed for the next case.
    std::string why;
    if (auto at = overlay.TargetPoint("review_not_now", why)) {
      world.engine.input().Push({engine::PointerAction::Down, *at});
      world.Step();
      world.engine.input().Push({engine::PointerAction::Up, *at});
      world.Step();
    }
    EXPECT_FALSE(overlay.review_sheet_up());
    rate->OnHide();
    world.Step();
  }
}

// Escape presses the close button of the popup that has one, as a tap there does: the close plays its
// click and the popup pops out; a popup without one stays as it is.
TEST_F(PopupsTest, EscapeClosesAPopupThroughItsCloseButton) {
  struct Case {
    const char* name;
    PopupBase* popup;
    bool closes;
  };
  const Case cases[] = {{"tutorial", Popup<TutorialPopup>(), true},
                        {"settings", Popup<SettingsPopup>(), true},
                        {"rating", Popup<RateUsPopup>(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.popup->OnShow();
    world.Step(30);  // the pop-in is over
    const int before = clicks;
    world.engine.input().PushKey({engine::Key::Escape});
    world.Step(40);
    EXPECT_EQ(c.popup->IsShowing(), !c.closes);
    EXPECT_EQ(clicks - before, c.closes ? 1 : 0);
    if (c.popup->IsShowing()) c.popup->OnHide();
    world.Step(40);
  }
}

TEST_F(PopupsTest, TheAdBreakFreezesScaledTimeCountsDownOnRealTimeAndGivesTheStageBack) {
  auto* pause = Popup<BreakAdsPopup>();
  const double before = world.engine.time().time;
  pause->OnShow();
  EXPECT_EQ(pause->_txtText->text, "Show ads after 2s");
  // One frame past a full second, so the countdown has moved from 2 to 1. Exact equality on the
  // scaled clock works because it must not advance at all.
  world.Step(61);
  EXPECT_EQ(world.engine.time().time, before) << "scaled time stands still";
  EXPECT_EQ(pause->_txtText->text, "Show ads after 1s");
  EXPECT_TRUE(pause->IsShowing());
  // 121 frames in total, just past the two seconds of the countdown.
  world.Step(60);  // the test-mode facade ends the opportunity at once
  EXPECT_FALSE(pause->IsShowing());
  EXPECT_EQ(world.engine.time().time_scale, 1.0);
  EXPECT_TRUE(world.screen->_goNative->active_self());
}

TEST_F(PopupsTest, TutorialAndSettingsIgnoreAClosePressDuringTheirPopIn) {
  auto* tutorial = Popup<TutorialPopup>();
  auto* settings = Popup<SettingsPopup>();
  for (PopupBase* view : std::vector<PopupBase*>{tutorial, settings}) {
    SCOPED_TRACE(view->GetName());
    // The loop holds base pointers, while each close button is reached through its concrete popup
    // type.
    engine::Button* close = view == tutorial ? tutorial->_closeButton.get() : settings->_closeButton.get();
    view->OnShow();
    world.Step(3);
    close->on_click.Invoke();
    // Half a second lets the pop-in finish. A press that was merely postponed would have hidden
    // the popup by now.
    world.Step(30);
    EXPECT_TRUE(view->IsShowing()) << "ignored while popping in";
    close->on_click.Invoke();
    world.Step(6);
    EXPECT_TRUE(view->IsShowing()) << "showing until the pop-out ends";
    world.Step(30);
    EXPECT_FALSE(view->IsShowing());
  }
}

TEST_F(PopupsTest, LocalSwitchesChangeOnlyTheirPreferencesAndTheStagesMusicSwitchOnlyClicks) {
  auto* settings = Popup<SettingsPopup>();
  // On the stage (the home screen is hidden) the music switch changes nothing.
  settings->OnShow();
  settings->_musicButton->on_click.Invoke();
  EXPECT_TRUE(world.user->HasMusic());
  EXPECT_EQ(settings->_musicIconImage->sprite, settings->_musicOnSprite);
  // From here the switch works on the stored preference instead of the user record.
  settings->_isOnlyOnLocal = true;
  EXPECT_TRUE(settings->IsSoundOn()) << "a missing preference reads as on";
  settings->_soundButton->on_click.Invoke();
  // The fallback is 1, so reading 0 proves the press really wrote the key.
  EXPECT_EQ(world.engine.prefs().GetInt(SettingsPopup::kSoundKey, 1), 0);
  EXPECT_TRUE(world.user->HasSound()) << "the record is not touched";
  EXPECT_FALSE(world.audio_manager->IsMuteSound());
  EXPECT_EQ(settings->_soundIconImage->sprite, settings->_soundOffSprite);
}

TEST_F(PopupsTest, PanelsGoToTheLandscapeAnchorInLandscape) {
  world.engine.device().set_orientation_override(engine::Orientation::Landscape);
  auto* settings = Popup<SettingsPopup>();
  settings->OnShow();
  settings->_panel->LayOut();
  const engine::Vec3 at = settings->_panel->node()->position(), anchor = settings->_tfLandscapePos->position();
  EXPECT_NEAR(at.x, anchor.x, 1e-4);
  EXPECT_NEAR(at.y, anchor.y, 1e-4);
}

}  // namespace
