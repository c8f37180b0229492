// Each advertisement format, the toast and the review sheet drawn for real into an off-screen frame
// over a plain scene, with the generated creatives: the overlay covers its place and nothing else.
// Set MIXSTAGE_TEST_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Draws advertisements, the toast and the review sheet with the real renderer into a 540 x 960
// off-screen frame and reads single pixels back. The fixture fills the scene with magenta, so a
// pixel of another colour counts as covered by the overlay. A test shows a view, lets time pass
// with Seconds or Frames, calls Draw, then compares pixels with the rectangles services::layout
// gives. Pixel checks see the last drawn frame, so a change of state needs a new Draw before it
// can be checked.
constexpr uint32_t kBackdrop = 0xFFFF00FF;  // the scene behind: pure magenta, in no creative

class OverlayRenderTest : public testing_support::AdTest {
 protected:
  void SetUp() override {
    // The creatives are linked in before the base set-up runs, so whatever it reads from the
    // folder is already there.
    testing_support::LinkTree(MIXSTAGE_CONTENT_OUT "/ads", dir.path() / "ads");
    AdTest::SetUp();
    engine::Scene* scene = engine.scenes().CreateScene("Backdrop");
    // The same colour as kBackdrop, written as floats: 1, 0, 1 with alpha 1 is 0xFFFF00FF. Change
    // one without the other and the bare scene counts as covered.
    scene->CreateRoot("Camera")->AddComponent<engine::Camera>()->background = {1, 0, 1, 1};
    mediation().Initialize(std::string(80, 'k') + "abc-_9");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with mediation
    // that is not ready.
    ASSERT_TRUE(Until([&] { return mediation().IsInitialized(); }));
  }

  // Draws the frame; keeps it as a picture when asked to.
  void Draw(const std::string& name) {
    renderer.Draw();
    if (const char* shots = std::getenv("MIXSTAGE_TEST_SHOTS"))
      renderer.SaveSnapshot(std::string(shots) + "/" + name + ".png");
  }
  // The comparison is exact: backdrop that is merely tinted or dimmed counts as covered too.
  // Coordinates are cut to whole pixels and not checked here, so callers keep them inside the
  // frame.
  bool Covered(float x, float y) const { return target.PixelAt(int(x), int(y)) != kBackdrop; }
  // Samples the rect's inside, a little in from its edges.
  void ExpectCovers(const PixelRect& r, const std::string& what) {
    SCOPED_TRACE(what);
    int inside = 0, covered = 0;
    // A grid of 5 x 5 points between 10% and 90% of each side; for a rect 540 wide the columns are
    // x = 54, 162, 270, 378 and 486. All 25 must be covered, and one count is compared so that a
    // gap gives one failure, not many.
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
    // The ring is four probes, 3 pixels beyond the middle of each side.
    for (auto [x, y] : {std::pair{r.x - 3, r.y + r.height / 2}, std::pair{r.x + r.width + 3, r.y + r.height / 2},
                        std::pair{r.x + r.width / 2, r.y - 3}, std::pair{r.x + r.width / 2, r.y + r.height + 3}}) {
      // Probes off the frame are skipped. For a full-screen rect they are x = -3 and 543, y = -3
      // and 963, so none is left and only the inside is checked.
      if (x < 0 || y < 0 || x >= 540 || y >= 960) continue;
      EXPECT_FALSE(Covered(x, y)) << "outside at " << x << "," << y;
    }
  }
  // Expected places come from the layout code, not from numbers written here, so these tests check
  // the drawing against the layout and do not pin the layout itself.
  PixelRect RectOf(services::AdFormat format, AdPosition position, bool expanded = false) {
    services::AdView v;
    v.format = format;
    v.position = position;
    v.expanded = expanded;
    v.height_dp = format == services::AdFormat::CollapsibleBanner ? 54 : 0;
    return services::layout::ViewRect(v, 540, 960);
  }

  // The renderer is built on the target, so the target must be declared first: members are
  // constructed in this order and destroyed in reverse.
  engine::OffscreenTarget target{engine, 540, 960};
  engine::SdlRenderer renderer{engine, target, false};
};

TEST_F(OverlayRenderTest, BannersAndMrecsCoverTheirPlaceOnly) {
  Draw("nothing");
  // A control: with no advertisement up the centre must be pure backdrop, or the coverage checks
  // below would prove nothing.
  EXPECT_FALSE(Covered(270, 480));
  const std::string banner = "2123456789abcdef", mrec = "3123456789abcdef";
  mediation().CreateBanner(banner, AdPosition::BottomCenter);
  mediation().ShowBanner(banner);
  Seconds(0.5);
  Draw("banner");
  ExpectCoversOnly(RectOf(services::AdFormat::Banner, AdPosition::BottomCenter), "banner at the bottom");
  // The banner goes first because the mrec starts at the same bottom centre, where leftover banner
  // pixels could fall on the ring around it.
  mediation().HideBanner(banner);
  mediation().CreateMrec(mrec, AdPosition::BottomCenter);
  mediation().ShowMrec(mrec);
  Seconds(0.5);
  for (auto [position, name] :
       {std::pair{AdPosition::BottomCenter, "mrec_bottom"}, std::pair{AdPosition::CenterLeft, "mrec_left"},
        std::pair{AdPosition::TopCenter, "mrec_top"}, std::pair{AdPosition::Centered, "mrec_centre"}}) {
    // No frames are run between the move and the drawing, so the new position must show in the
    // very next Draw.
    mediation().UpdateMrecPosition(mrec, position);
    Draw(name);
    ExpectCoversOnly(RectOf(services::AdFormat::Mrec, position), name);
  }
}

// A banner's headline is dark ink; it must read against whatever lies under it, the dark creatives'
// art included. Every creative in turn: the ink's contrast with the typical pixel of the headline's
// band (what lies around the letters) is at least 3:1.
TEST_F(OverlayRenderTest, EveryCreativesBannerHeadlineReadsOnItsArt) {
  // Relative luminance as WCAG defines it: each channel is made linear, then weighted. The mask
  // inside channel drops the higher bits, alpha included, that the shifts leave in place.
  auto luminance = [](uint32_t argb) {
    auto channel = [](uint32_t v) {
      const double c = double(v & 0xFF) / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
  };
  const double ink = luminance(0xFF1F1F29);  // the headline's ink
  const size_t count = overlay().creatives().creatives.size();
  ASSERT_GT(count, 1u);
  for (size_t i = 0; i < count; ++i) {
    // The digit gives each round a unit of its own, such as 2023456789abcdef and then
    // 2123456789abcdef. The loop never names the creative it wants; seeing them all rests on new
    // units being given them in turn.
    const std::string unit = "2" + std::to_string(i) + "23456789abcdef";
    mediation().CreateBanner(unit, AdPosition::BottomCenter);
    mediation().ShowBanner(unit);
    Seconds(0.5);
    Draw("banner_headline_" + std::to_string(i));
    const PixelRect all = RectOf(services::AdFormat::Banner, AdPosition::BottomCenter);
    std::vector<double> band;
    for (float fx = 0.22f; fx < 0.6f; fx += 0.01f)
      for (float fy = 0.25f; fy < 0.6f; fy += 0.05f)
        band.push_back(luminance(target.PixelAt(int(all.x + all.width * fx), int(all.y + all.height * fy))));
    // The median, since the samples also hit the letters: while these fill less than half of the
    // band, the middle value is still background, where a mean would be pulled towards the ink.
    std::nth_element(band.begin(), band.begin() + band.size() / 2, band.end());
    const double typical = band[band.size() / 2];
    // The ink's luminance is about 0.014, so the typical pixel needs about 0.143 or more: 3 x
    // 0.064 - 0.05. Even pure black under the ink gives only about 1.3, so a dark band cannot
    // pass.
    EXPECT_GE((std::max(typical, ink) + 0.05) / (std::min(typical, ink) + 0.05), 3.0) << "creative " << i;
    // Without this the next round's banner would share the bottom centre with this one.
    mediation().DestroyBanner(unit);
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
  // Two points instead of the ring: the middle of the strip is still drawn, and 60 pixels above
  // its top edge the backdrop is back.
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
  // Long enough for the toast to go away by itself; nothing here dismisses it.
  Seconds(2.1);
  Draw("toast_gone");
  EXPECT_FALSE(Covered(270, services::layout::ToastRect(540, 960).center().y));

  std::optional<services::ReviewTicket> ticket;
  hub().review().RequestReviewFlow([&](services::ReviewError, std::optional<services::ReviewTicket> t) { ticket = t; });
  Frames();
  // The ticket arrives through the callback while frames run; stopping here keeps the dereference
  // below from touching an empty optional.
  ASSERT_TRUE(ticket);
  hub().review().LaunchReviewFlow(*ticket, [](services::ReviewError, const services::ReviewSheetResult&) {});
  Tap("review_star_4");
  Draw("review");
  EXPECT_TRUE(Covered(270, 100));  // the dimmed game behind
  // Only the inside is checked: the dimmed backdrop around the sheet is no longer exact magenta,
  // so the ring would fail.
  ExpectCovers(services::layout::ReviewSheet(540, 960), "sheet");
}

// The symbols are shapes, whatever the interface font has: the close button's cross, the
// collapsible banner's chevrons and the review sheet's stars show in their colour where a glyph the
// font lacks would leave the button blank.
TEST_F(OverlayRenderTest, SymbolsAreDrawnWhateverTheFontHas) {
  // Compares red, green and blue, each within 24 of 255, which leaves room for blended edges;
  // alpha is ignored. Against 0xFFBF1A, for example, a blue from 2 to 50 passes.
  auto near = [this](float x, float y, uint32_t rgb) {
    const uint32_t p = target.PixelAt(int(x), int(y));
    for (int shift : {0, 8, 16})
      if (std::abs(int(p >> shift & 255) - int(rgb >> shift & 255)) > 24) return false;
    return true;
  };
  const std::string inter = "0123456789abcdef";
  mediation().LoadInterstitial(inter);
  Seconds(0.5);
  mediation().ShowInterstitial(inter, "click_theme");
  Seconds(5);
  Draw("close_cross");
  const PixelRect close = services::layout::CloseButton(540, 960);
  const engine::Vec2 c = close.center();
  EXPECT_TRUE(near(c.x, c.y, 0xFFFFFF)) << "the cross's centre";
  EXPECT_TRUE(near(c.x + close.width * 0.14f, c.y + close.width * 0.14f, 0xFFFFFF)) << "along one bar";
  EXPECT_TRUE(near(c.x - close.width * 0.14f, c.y + close.width * 0.14f, 0xFFFFFF)) << "along the other";
  EXPECT_FALSE(near(c.x + close.width * 0.3f, c.y, 0xFFFFFF)) << "between the bars, the circle";
  Tap("close");

  auto view = admanager().CreateBannerView("test/banner", services::AdSize::AnchoredAdaptive(360));
  view->LoadAd(AdRequest{{}, {{"collapsible", "bottom"}}});
  view->Show();
  Seconds(0.5);
  Draw("collapse_chevron");
  // Describes the showing banner by hand to find its button, so format, height and expanded state
  // must match that banner or the probes land elsewhere.
  services::AdView shape;
  shape.format = services::AdFormat::CollapsibleBanner;
  shape.height_dp = 54;
  shape.expanded = true;
  const PixelRect collapse = services::layout::CollapseButton(shape, 540, 960);
  // The chevron points down: its tip below the centre, its arms' ends above it.
  EXPECT_TRUE(near(collapse.center().x, collapse.center().y + collapse.width * 0.09f, 0xFFFFFF)) << "the tip";
  EXPECT_FALSE(near(collapse.center().x, collapse.center().y - collapse.width * 0.15f, 0xFFFFFF)) << "above the tip";
  Tap("collapse");
  // The banner is removed and a frame run before the review part begins, so that it takes no part
  // in the pictures that follow.
  view->Destroy();
  Frames();

  std::optional<services::ReviewTicket> ticket;
  hub().review().RequestReviewFlow([&](services::ReviewError, std::optional<services::ReviewTicket> t) { ticket = t; });
  Frames();
  ASSERT_TRUE(ticket);
  hub().review().LaunchReviewFlow(*ticket, [](services::ReviewError, const services::ReviewSheetResult&) {});
  Tap("review_star_4");
  Draw("review_stars");
  for (int star = 1; star <= 5; ++star) {
    const PixelRect r = services::layout::ReviewStar(star, 540, 960);
    // Star 4 was tapped, so stars 1 to 4 are gold and the fifth is grey.
    const uint32_t colour = star <= 4 ? 0xFFBF1A : 0xC7C7D1;
    EXPECT_TRUE(near(r.center().x, r.center().y, colour)) << "star " << star;
    EXPECT_TRUE(near(r.x + r.width * 0.5f, r.y + r.height * 0.2f, colour)) << "star " << star << "'s top point";
    // White just inside the corner of the star's box shows that a star was drawn and not a filled
    // square.
    EXPECT_TRUE(near(r.x + 2, r.y + 2, 0xFFFFFF)) << "the sheet around star " << star;
  }
}

TEST_F(OverlayRenderTest, ANativeAdvertisementInTheGamesOwnWidgets) {
  auto loader = admanager().CreateNativeLoader("test/native");
  std::shared_ptr<services::NativeAd> ad;
  // Guards ad, which the loaded callback writes and the waiting condition reads, so the two may
  // run on different threads.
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
  // Kept clear of the icon's ring: in frame pixels the icon ends at x = 180, its right probe is at
  // 183 and this widget starts at 195.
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
