// Each advertisement format, the toast and the review sheet drawn for real into an off-screen frame
// over a plain scene, with the generated creatives: the overlay covers its place and nothing else.
// Set MIXSTAGE_TEST_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ads/AdFixture.h"
#include "services/overlay/OverlayLayout.h"
#include "services/review/ReviewService.h"
#include "support/ContentCopy.h"

namespace {

using engine::PixelRect;
using services::AdPosition;
using services::AdRequest;

constexpr uint32_t kBackdrop = 0xFFFF00FF;  // the scene behind: pure magenta, in no creative

class OverlayRenderTest : public testing_support::AdTest {
 protected:
  void SetUp() override {
    testing_support::LinkTree(MIXSTAGE_CONTENT_OUT "/ads", dir.path() / "ads");
    AdTest::SetUp();
    engine::Scene* scene = engine.scenes().CreateScene("Backdrop");
    scene->CreateRoot("Camera")->AddComponent<engine::Camera>()->background = {1, 0, 1, 1};
    mediation().Initialize(std::string(80, 'k') + "abc-_9");
    ASSERT_TRUE(Until([&] { return mediation().IsInitialized(); }));
  }

  // Draws the frame; keeps it as a picture when asked to.
  void Draw(const std::string& name) {
    renderer.Draw();
    if (const char* shots = std::getenv("MIXSTAGE_TEST_SHOTS")) renderer.SaveSnapshot(std::string(shots) + "/" + name + ".png");
  }
  bool Covered(float x, float y) const { return target.PixelAt(int(x), int(y)) != kBackdrop; }
  // Samples the rect's inside, a little in from its edges.
  void ExpectCovers(const PixelRect& r, const std::string& what) {
    SCOPED_TRACE(what);
    int inside = 0, covered = 0;
    for (float fx : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
      for (float fy : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        ++inside;
        covered += Covered(r.x + r.width * fx, r.y + r.height * fy);
      }
    EXPECT_EQ(covered, inside) << "the view's own pixels";
  }
  // The same, and a ring just outside the rect untouched.
  void ExpectCoversOnly(const PixelRect& r, const std::string& what) {
    ExpectCovers(r, what);
    SCOPED_TRACE(what);
    for (auto [x, y] : {std::pair{r.x - 3, r.y + r.height / 2}, std::pair{r.x + r.width + 3, r.y + r.height / 2},
                        std::pair{r.x + r.width / 2, r.y - 3}, std::pair{r.x + r.width / 2, r.y + r.height + 3}}) {
      if (x < 0 || y < 0 || x >= 540 || y >= 960) continue;
      EXPECT_FALSE(Covered(x, y)) << "outside at " << x << "," << y;
    }
  }
  PixelRect RectOf(services::AdFormat format, AdPosition position, bool expanded = false) {
    services::AdView v;
    v.format = format;
    v.position = position;
    v.expanded = expanded;
    v.height_dp = format == services::AdFormat::CollapsibleBanner ? 54 : 0;
    return services::layout::ViewRect(v, 540, 960);
  }

  engine::OffscreenTarget target{engine, 540, 960};
  engine::SdlRenderer renderer{engine, target, false};
};

TEST_F(OverlayRenderTest, BannersAndMrecsCoverTheirPlaceOnly) {
  Draw("nothing");
  EXPECT_FALSE(Covered(270, 480));
  const std::string banner = "2123456789abcdef", mrec = "3123456789abcdef";
  mediation().CreateBanner(banner, AdPosition::BottomCenter);
  mediation().ShowBanner(banner);
  Seconds(0.5);
  Draw("banner");
  ExpectCoversOnly(RectOf(services::AdFormat::Banner, AdPosition::BottomCenter), "banner at the bottom");
  mediation().HideBanner(banner);
  mediation().CreateMrec(mrec, AdPosition::BottomCenter);
  mediation().ShowMrec(mrec);
  Seconds(0.5);
  for (auto [position, name] : {std::pair{AdPosition::BottomCenter, "mrec_bottom"}, std::pair{AdPosition::CenterLeft, "mrec_left"},
                                std::pair{AdPosition::TopCenter, "mrec_top"}, std::pair{AdPosition::Centered, "mrec_centre"}}) {
    mediation().UpdateMrecPosition(mrec, position);
    Draw(name);
    ExpectCoversOnly(RectOf(services::AdFormat::Mrec, position), name);
  }
}

TEST_F(OverlayRenderTest, TheCollapsibleBannerExpandedThenCollapsed) {
  auto view = admanager().CreateBannerView("test/banner", services::AdSize::AnchoredAdaptive(360));
  view->LoadAd(AdRequest{{}, {{"collapsible", "bottom"}}});
  view->Show();
  Seconds(0.5);
  Draw("collapsible_expanded");
  ExpectCoversOnly(RectOf(services::AdFormat::CollapsibleBanner, AdPosition::BottomCenter, true), "expanded");
  Tap("collapse");
  Draw("collapsible_collapsed");
  const PixelRect strip = RectOf(services::AdFormat::CollapsibleBanner, AdPosition::BottomCenter, false);
  EXPECT_TRUE(Covered(270, strip.y + strip.height / 2));
  EXPECT_FALSE(Covered(270, strip.y - 60));
}

TEST_F(OverlayRenderTest, FullScreenAdvertisementsCoverEverything) {
  const std::string inter = "0123456789abcdef", rewarded = "1123456789abcdef";
  mediation().LoadInterstitial(inter);
  mediation().LoadRewarded(rewarded);
  Seconds(0.5);
  mediation().ShowInterstitial(inter, "click_theme");
  Frames(2);
  Draw("interstitial_countdown");
  ExpectCoversOnly({0, 0, 540, 960}, "interstitial");
  Seconds(3);
  Draw("interstitial_closable");
  Tap("close");
  Draw("interstitial_closed");
  EXPECT_FALSE(Covered(270, 480));
  mediation().ShowRewarded(rewarded, "");
  Seconds(5.2);
  Draw("rewarded_granted");
  ExpectCoversOnly({0, 0, 540, 960}, "rewarded");
  Tap("close");
}

TEST_F(OverlayRenderTest, ToastAndReviewSheetComeAboveTheRest) {
  overlay().ShowToast("Ads not ready yet!");
  Frames();
  Draw("toast");
  ExpectCoversOnly(services::layout::ToastRect(540, 960), "toast");
  Seconds(2.1);
  Draw("toast_gone");
  EXPECT_FALSE(Covered(270, services::layout::ToastRect(540, 960).center().y));

  std::optional<services::ReviewTicket> ticket;
  hub().review().RequestReviewFlow([&](services::ReviewError, std::optional<services::ReviewTicket> t) { ticket = t; });
  Frames();
  ASSERT_TRUE(ticket);
  hub().review().LaunchReviewFlow(*ticket, [](services::ReviewError, const services::ReviewSheetResult&) {});
  Tap("review_star_4");
  Draw("review");
  EXPECT_TRUE(Covered(270, 100));  // the dimmed game behind
  ExpectCovers(services::layout::ReviewSheet(540, 960), "sheet");
}

TEST_F(OverlayRenderTest, ANativeAdvertisementInTheGamesOwnWidgets) {
  auto loader = admanager().CreateNativeLoader("test/native");
  std::shared_ptr<services::NativeAd> ad;
  std::mutex m;
  loader->on_loaded.Subscribe(this, [&](std::shared_ptr<services::NativeAd> a) {
    std::lock_guard lock(m);
    ad = a;
  });
  loader->LoadAd(AdRequest{});
  ASSERT_TRUE(Until([&] {
    std::lock_guard lock(m);
    return ad != nullptr;
  }));
  engine::Scene* scene = engine.scenes().CreateScene("Native");
  engine::Node* canvas = scene->CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::Node* icon = canvas->AddChild("bigIcon");
  icon->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {240, 240}, {-300, 0});
  icon->AddComponent<engine::RawImage>()->texture = ad->icon_texture();
  engine::Node* headline = canvas->AddChild("headline");
  headline->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {600, 100}, {150, 0});
  headline->AddComponent<engine::Text>()->text = ad->headline();
  ad->RegisterIconNode(icon);
  ad->RegisterHeadlineNode(headline);
  Draw("native");
  // The icon's picture fills its widget (canvas 1080 x 1920 on a 540 x 960 frame).
  ExpectCoversOnly({270 - 150 - 60, 480 - 60, 120, 120}, "icon");
  EXPECT_FALSE(ad->headline().empty());
  EXPECT_FALSE(ad->call_to_action().empty());
}

}  // namespace
