// A view's designer event on showing: the first show only or every show, a view already showing
// when the event starts, and the ad controllers' action with no controller to reach.
#include "game/ui/ViewShownEvent.h"

#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AdsActions.h"
#include "game/ui/Views.h"
#include "support/EngineFixture.h"

namespace {

class ViewShownEventTest : public testing_support::EngineTest {
 protected:
  // A hidden screen whose event switches `marker` off.
  void Build(bool first_time_only) {
    marker = scene->CreateRoot("Marker");
    engine::Node* node = scene->CreateRoot("Screen");
    node->AddComponent<engine::CanvasGroup>();
    view = node->AddComponent<HomeScreen>();
    view->OnInit(nullptr);
    auto made = std::make_unique<ViewShownEvent>();
    made->_firstTimeOnly = first_time_only;
    made->OnShown.calls.push_back({engine::Handle<engine::Node>(marker), "SetActive", false});
    event = static_cast<ViewShownEvent*>(node->AddComponent(std::move(made)));
  }
  // Shows the view for a few frames, hides it, and says whether the event fired meanwhile.
  bool ShowOnce() {
    marker->SetActive(true);
    view->OnShow();
    Step(3);
    view->OnHide();
    Step(3);
    return !marker->active_self();
  }

  engine::Node* marker = nullptr;
  HomeScreen* view = nullptr;
  ViewShownEvent* event = nullptr;
};

TEST_F(ViewShownEventTest, FiresOnTheFirstShowOnlyOrOnEveryShow) {
  struct Case {
    bool first_time_only;
    bool second_fires;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.first_time_only);
    Build(c.first_time_only);
    Step(2);
    EXPECT_TRUE(marker->active_self()) << "nothing while the view is hidden";
    EXPECT_TRUE(ShowOnce());
    EXPECT_EQ(ShowOnce(), c.second_fires);
  }
}

TEST_F(ViewShownEventTest, AViewAlreadyShowingFiresOnTheFirstFrame) {
  Build(true);
  view->OnShow();
  EXPECT_TRUE(marker->active_self());
  Step();
  EXPECT_FALSE(marker->active_self());
}

TEST_F(ViewShownEventTest, TheCollapsibleBannersActionWithoutItsControllerIsLoggedAndSkipped) {
  AdsActions::Register(engine.classes());
  engine::LogCapture log;
  marker = scene->CreateRoot("Marker");
  engine::Node* node = scene->CreateRoot("Screen");
  node->AddComponent<engine::CanvasGroup>();
  view = node->AddComponent<HomeScreen>();
  view->OnInit(nullptr);
  node->AddComponent<AdsActions>();
  auto made = std::make_unique<ViewShownEvent>();
  made->OnShown.calls.push_back({engine::Handle<engine::Node>(node), "AdsActions.LoadBannerAds", nullptr});
  made->OnShown.calls.push_back({engine::Handle<engine::Node>(marker), "SetActive", false});
  node->AddComponent(std::move(made));
  view->OnShow();
  Step();
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                      "AdsActions: there is no SecondaryAdsManager; the collapsible banner is not loaded"));
  EXPECT_FALSE(marker->active_self()) << "the event's other calls still run";
}

}  // namespace
