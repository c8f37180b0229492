// Native slots placed by data (the shipped template, twice, in a small scene): filling waits for
// full visibility, each slot fills its own advertisement once, failures back off, a click and the
// return from the advertiser, and answers that come after the slot has gone.
#include "game/ads/NativeAdsLoadOnce.h"

#include "AdsFixture.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"

namespace ads_testing {
namespace {

// Cell1 names its canvas group, while Cell2 leaves it out and has to find the nearest one above
// it. The screen starts at alpha 0, so nothing may fill yet. The cells sit 400 above and below the
// centre and are 150 high, so they don't overlap.
constexpr const char* kScene = R"({"nodes": [
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "Screen", "components": {"RectTransform": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
                                      "CanvasGroup": {"alpha": 0}},
     "children": [
      {"name": "Cell1", "components": {"RectTransform": {"size_delta": [820, 150], "anchored_position": [0, 400]}},
       "children": [{"template": "Prefabs/NativeAdsLoadOnce", "components": {"NativeAdsLoadOnce": {"canvasGroup": "Canvas/Screen"}}}]},
      {"name": "Cell2", "components": {"RectTransform": {"size_delta": [820, 150], "anchored_position": [0, -400]}},
       "children": [{"template": "Prefabs/NativeAdsLoadOnce"}]}
    ]}
  ]}
]})";

// Builds on the ads fixture and adds the game's classes and scene loader. A test calls Place when
// its network behaviour is set, because the slots start on the frame after it.
class NativeSlotTest : public AdsTest {
 public:
  void SetUp() override {
    AdsTest::SetUp();
    Build();
    // The scene text names its components by class, so the classes are registered before anything
    // is built from it.
    mixstage::RegisterGameClasses(engine.classes());
    loader = mixstage::InstallSceneLoader(engine, MIXSTAGE_SOURCE_CONTENT);
  }
  // The two cells of the small scene; their slots start on the next frame.
  void Place() {
    std::vector<std::string> problems;
    // The holder owns the built nodes and dies with this call, so its children are moved into the
    // scene first. Each SetParent takes child 0 away, which is what ends the loop.
    std::unique_ptr<engine::Node> holder = loader->BuildSceneText(kScene, "native_test.json", problems);
    ASSERT_TRUE(holder) << ::testing::PrintToString(problems);
    while (holder->child_count() > 0) holder->child(0)->SetParent(scene->holder());
    // Looked up after the move, because the paths are resolved from the scene. slots[0] belongs to
    // Cell1 and slots[1] to Cell2.
    group = scene->Find("Canvas/Screen")->GetComponent<engine::CanvasGroup>();
    for (const char* cell : {"Canvas/Screen/Cell1/NativeAdsLoadOnce", "Canvas/Screen/Cell2/NativeAdsLoadOnce"})
      slots.push_back(scene->Find(cell)->GetComponent<NativeAdsLoadOnce>());
  }
  ItemNativeAds* View(int i) { return slots[i]->itemNativeAds.get(); }
  // Both halves are needed: the view must be up and its placeholder down. A hidden placeholder
  // alone is not a fill, as the test with other code hiding it shows.
  bool Filled(int i) { return View(i)->node()->active_self() && !View(i)->load->active_self(); }

  std::shared_ptr<engine::SceneLoader> loader;
  engine::CanvasGroup* group = nullptr;
  std::vector<NativeAdsLoadOnce*> slots;
};

TEST_F(NativeSlotTest, EachSlotFillsItsOwnAdvertisementOnceItsScreenIsFullyVisible) {
  Place();
  Seconds(1);
  // Both advertisements have loaded although the screen is invisible: only the filling waits for
  // visibility, not the request.
  ASSERT_EQ(Count("admanager", "native", "loaded"), 2);
  EXPECT_FALSE(Filled(0));
  EXPECT_FALSE(Filled(1));
  // Half visible is not enough; the slots fill on the first frame at alpha 1.
  group->alpha = 0.5f;  // fading in
  Frames(3);
  EXPECT_FALSE(Filled(0));
  group->alpha = 1;
  Frames(1);
  ASSERT_TRUE(Filled(0));
  ASSERT_TRUE(Filled(1)) << "the nearest group above the second slot counts";
  EXPECT_NE(slots[0]->adNative, slots[1]->adNative) << "two advertisements";
  EXPECT_EQ(View(0)->headline->text, slots[0]->adNative->headline());
  EXPECT_EQ(View(0)->cta->text, slots[0]->adNative->call_to_action());
  EXPECT_EQ(View(0)->advertiser->text, slots[0]->adNative->advertiser());
  EXPECT_EQ(View(0)->bigIcon->texture, slots[0]->adNative->icon_texture());
  EXPECT_EQ(View(0)->smallIconChoice->texture, slots[0]->adNative->ad_choices_texture());
  EXPECT_TRUE(View(0)->hasAd);
  Frames(2);
  EXPECT_EQ(Count("admanager", "native", "impression"), 2) << "the registered widgets are on screen";
  // Far longer than the retry waits of 4 and 8 s, so a slot that kept asking would show up as a
  // third load.
  Seconds(20);
  EXPECT_EQ(Count("admanager", "native", "load"), 2) << "a filled slot asks for nothing more";
}

TEST_F(NativeSlotTest, APlaceholderHiddenByOtherCodeBeforeTheAdvertisementCameNeverFills) {
  Place();
  group->alpha = 1;
  // Hidden before the first frame, and so before any answer can come. The second slot is untouched
  // and serves as the comparison.
  View(0)->load->SetActive(false);
  Seconds(1);
  EXPECT_FALSE(View(0)->node()->active_self());
  EXPECT_FALSE(slots[0]->nativeLoaded);
  EXPECT_TRUE(Filled(1));
}

TEST_F(NativeSlotTest, FailuresRetryAfterFourThenEightSecondsOfGameTime) {
  // Set before Place so that the very first request fails. With a load time of 0 the gaps between
  // requests are the retry waits alone.
  Behaviour({{"admanager", {{"native", {{"fail", {{"code", 3}, {"message", "No fill"}}}, {"load_seconds", 0}}}}}});
  Place();
  std::vector<int64_t> loads;
  // The address of the list is the subscription's key, and the callback writes to that list, so it
  // is removed again before the list goes out of scope.
  hub().on_record.Subscribe(&loads, [&](std::string_view type, const Json& f) {
    if (type == "ad" && f.value("format", "") == "native" && f["event"] == "load" &&
        f.value("unit", "") == units().admanager.native_unit)
      loads.push_back(engine.time().frame_count);
  });
  // The requests fall at about 0, 4, 12 and 20 s, so 22 s takes in the fourth.
  Seconds(22);
  hub().on_record.Unsubscribe(&loads);
  ASSERT_GE(loads.size(), 8u);  // two slots, four requests each
  // Both slots ask in step, so entries come in pairs and an index two higher is the next round.
  // The waits are 240 frames, then 480 and 480 again: the wait does not grow past 8 s. Three
  // frames are allowed for the turn from answer to request.
  EXPECT_NEAR(loads[2] - loads[0], 4 * 60, 3);
  EXPECT_NEAR(loads[4] - loads[2], 8 * 60, 3);
  EXPECT_NEAR(loads[6] - loads[4], 8 * 60, 3);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "failures are retried silently";
}

TEST_F(NativeSlotTest, AClickSendsThePlayerAwayWithoutAnAppOpenAdvertisementUntilTheyAreBack) {
  Place();
  group->alpha = 1;
  Seconds(1);
  ASSERT_TRUE(Filled(0));
  // The tap lands on the headline, one of the widgets the fill puts on screen, at the place where
  // layout has put it.
  const engine::Vec2 at = View(0)->headline->node()->GetComponent<engine::RectTransform>()->ScreenCenter();
  engine.input().Push({engine::PointerAction::Down, at});
  // The press gets a frame of its own before the release, so the two arrive as separate steps of
  // one click.
  Frames();
  engine.input().Push({engine::PointerAction::Up, at});
  Frames(2);
  EXPECT_EQ(Count("admanager", "native", "click"), 1);
  EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
  // The simulated visit to the advertiser ends within this time. The flag has to fall with the
  // close event, or later returns to the game would still count as coming from an advertisement.
  Seconds(1.1);
  EXPECT_EQ(Count("admanager", "native", "close"), 1);
  EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
}

TEST_F(NativeSlotTest, AnswersForASlotThatHasGoneAreDropped) {
  Behaviour({{"admanager", {{"native", {{"load_seconds", 1}}}}}});
  Place();
  // Two frames are about 0.03 s, well inside the 1 s each answer takes, so both requests are still
  // open when the first cell is destroyed.
  Frames(2);  // both requests are out
  engine::DestroyImmediate(scene->Find("Canvas/Screen/Cell1"));
  Behaviour({{"admanager", {{"native", {{"fail", {{"code", 3}, {"message", "No fill"}}}}}}}});
  // Past the answers due at 1 s but short of the first retry, 4 s after a failure, so the live
  // slot can have failed just once.
  Seconds(2);
  EXPECT_EQ(Count("admanager", "native", "failed"), 1) << "only the live slot's loader still answers";
  // Lets the live slot go through its retry too, while no late callback may reach the destroyed
  // one.
  Seconds(10);
  EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Exception), 0);
}

}  // namespace
}  // namespace ads_testing
