// Drawing the overlay: banners and MRECs first, then a full-screen view, the toast and the review
// sheet on top. A creative without its picture is drawn in its colour with its headline. Symbols
// (the close cross, the collapse chevrons, the review stars) are shapes, not glyphs: the interface
// font is a designer's choice and need not have them.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "services/overlay/OverlayLayout.h"
#include "services/overlay/ServiceOverlay.h"

namespace services {
namespace {

using engine::Color;
using engine::OverlayAlign;
using engine::OverlayPainter;
using engine::PixelRect;
using engine::Vec2;

// Some of these colours do double duty: kBadge also paints the text of a granted reward and
// kStarOff the Submit button before a star is chosen.
const Color kWhite{1, 1, 1, 1};
const Color kInk{0.12f, 0.12f, 0.16f, 1};
const Color kShade{0, 0, 0, 0.55f};
const Color kBadge{1.0f, 0.8f, 0.15f, 1};
const Color kAccent{0.16f, 0.55f, 1.0f, 1};
const Color kStarOn{1.0f, 0.75f, 0.1f, 1};
const Color kStarOff{0.78f, 0.78f, 0.82f, 1};

bool IsFullScreen(AdFormat f) {
  return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen;
}

// The largest rect of the aspect `aspect` (width / height) centred in `box`.
PixelRect Fit(const PixelRect& box, float aspect) {
  // A box wider than the aspect keeps its height and leaves room at the sides; otherwise it keeps
  // its width and leaves room above and below. A 1080 x 2400 box at 9:16 has 0.45 against 0.5625,
  // so the result is 1080 x 1920 starting 240 down.
  if (box.width / box.height > aspect) {
    const float width = box.height * aspect;
    return {box.x + (box.width - width) * 0.5f, box.y, width, box.height};
  }
  const float height = box.width / aspect;
  return {box.x, box.y + (box.height - height) * 0.5f, box.width, height};
}

// A picture, or the creative's colour with its headline where the picture cannot be drawn.
void DrawCreative(OverlayPainter& p, const std::string& picture, const PixelRect& r, const services::Creative& c,
                  float text) {
  if (!picture.empty() && p.DrawPicture(picture, r)) return;
  p.FillRect(r, c.color);
  p.DrawText(c.headline, r, text, kWhite);
}

void AdChoices(OverlayPainter& p, const std::string& logo, const PixelRect& view, float d) {
  // A 16 dp square in the view's top right corner. Callers draw it after the creative and its
  // texts so that nothing of the view covers it.
  const PixelRect r{view.x + view.width - 16 * d, view.y, 16 * d, 16 * d};
  if (!logo.empty() && p.DrawPicture(logo, r)) return;
  p.FillRect(r, Color{1, 1, 1, 0.8f});
  p.DrawText("i", r, 12 * d, kAccent);
}

// The texts a banner-shaped creative carries over its picture: the headline, and the call to action
// in a pill at the right.
void BannerTexts(OverlayPainter& p, const PixelRect& art, const services::Creative& c, float d) {
  const PixelRect cta{art.x + art.width - 86 * d, art.y + art.height * 0.22f, 72 * d, art.height * 0.56f};
  p.FillRect(cta, kAccent, cta.height * 0.5f);
  p.DrawText(c.call_to_action, cta, 12 * d, kWhite);
  const PixelRect headline{art.x + art.width * 0.19f, art.y, cta.x - art.x - art.width * 0.19f - 4 * d,
                           art.height * 0.8f};
  // The headline sits on a light plate of its own, so it reads on a dark creative as on a light one.
  const PixelRect plate{headline.x - 4 * d, art.y + art.height * 0.18f, headline.width + 2 * d, art.height * 0.5f};
  p.FillRect(plate, Color{1, 1, 1, 0.82f}, 6 * d);
  p.DrawText(c.headline, headline, 14 * d, kInk, OverlayAlign::Left);
}

// An MREC's band of texts along its bottom.
void MrecTexts(OverlayPainter& p, const PixelRect& art, const services::Creative& c, float d) {
  const PixelRect band{art.x, art.y + art.height - 62 * d, art.width, 62 * d};
  p.FillRect(band, Color{0, 0, 0, 0.45f});
  p.DrawText(c.headline, {band.x + 12 * d, band.y, band.width - 110 * d, band.height}, 15 * d, kWhite,
             OverlayAlign::Left);
  const PixelRect cta{band.x + band.width - 92 * d, band.y + 14 * d, 80 * d, 34 * d};
  p.FillRect(cta, kAccent, 17 * d);
  p.DrawText(c.call_to_action, cta, 13 * d, kWhite);
}

constexpr float kPi = 3.14159265358979f;

// A bar of `thickness` from `a` to `b`, its ends square.
void Bar(OverlayPainter& p, Vec2 a, Vec2 b, float thickness, Color color) {
  const Vec2 along = b - a;
  const float length = along.Length();
  if (length <= 0) return;
  const Vec2 n{-along.y / length * thickness * 0.5f, along.x / length * thickness * 0.5f};
  const std::array<Vec2, 4> quad = {a + n, b + n, b - n, a - n};
  p.FillFan(quad, color);
}

// An X filling `size` of the rect's width, its bars `thickness` thick.
void Cross(OverlayPainter& p, const PixelRect& r, float size, float thickness, Color color) {
  const Vec2 c = r.center();
  const float half = r.width * size * 0.5f;
  Bar(p, {c.x - half, c.y - half}, {c.x + half, c.y + half}, thickness, color);
  Bar(p, {c.x - half, c.y + half}, {c.x + half, c.y - half}, thickness, color);
}

// A chevron pointing down (or up), `width` wide, centred in the rect.
void Chevron(OverlayPainter& p, const PixelRect& r, float width, float thickness, bool down, Color color) {
  const Vec2 c = r.center();
  const float half = width * 0.5f, rise = (down ? 1.0f : -1.0f) * width * 0.25f;
  const Vec2 tip{c.x, c.y + rise};
  Bar(p, {c.x - half, c.y - rise}, tip, thickness, color);
  Bar(p, {c.x + half, c.y - rise}, tip, thickness, color);
}

// A five-pointed star, one point up, filling the smaller side of the rect by `size`.
void Star(OverlayPainter& p, const PixelRect& r, float size, Color color) {
  const Vec2 c = r.center();
  const float outer = std::min(r.width, r.height) * size * 0.5f, inner = outer * 0.45f;
  std::array<Vec2, 12> fan;
  fan[0] = c;
  for (int k = 0; k <= 10; ++k) {
    const float a = -kPi * 0.5f + float(k) * kPi / 5.0f;
    const float radius = k % 2 == 0 ? outer : inner;
    fan[size_t(k) + 1] = {c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
  }
  p.FillFan(fan, color);
}

// Rounds up, so 4.2 seconds show as 5. The small subtraction keeps a rounding error just above 3
// from showing as 4, and the floor of 1 keeps a finished wait from showing 0 or less.
std::string Countdown(double seconds_left) { return std::to_string(std::max(1, int(std::ceil(seconds_left - 1e-6)))); }

}  // namespace

void ServiceOverlay::Draw(OverlayPainter& p) const {
  for (auto& [id, v] : views_)
    if (!IsFullScreen(v.format) && v.visible && v.filled) DrawBanner(p, v);
  // Only the first visible full-screen view is drawn; another one shows once that is removed or
  // hidden.
  if (const AdView* full = full_screen()) DrawFullScreen(p, *full);
  if (!toasts_.empty()) DrawToast(p);
  if (review_) DrawReview(p);
}

void ServiceOverlay::DrawBanner(OverlayPainter& p, const AdView& v) const {
  const float w = float(p.width()), h = float(p.height()), d = layout::Dp(w, h);
  const PixelRect all = layout::ViewRect(v, w, h);
  if (v.format == AdFormat::Mrec) {
    DrawCreative(p, v.creative.mrec, all, v.creative, 22 * d);
    MrecTexts(p, all, v.creative, d);
    AdChoices(p, creatives_.ad_choices, all, d);
    return;
  }
  if (v.format == AdFormat::Banner) {
    if (v.background.a > 0) p.FillRect({0, all.y, w, all.height}, v.background);
    const PixelRect art = Fit(all, 320.0f / 50.0f);
    DrawCreative(p, v.creative.banner, art, v.creative, 18 * d);
    BannerTexts(p, art, v.creative, d);
    AdChoices(p, creatives_.ad_choices, art, d);
    return;
  }
  // The collapsible banner: its strip at the bottom and, expanded, the large creative above it.
  const PixelRect strip = layout::StripRect(v, w, h);
  p.FillRect(all, kInk);
  const PixelRect strip_art = Fit(strip, 320.0f / 50.0f);
  DrawCreative(p, v.creative.banner, strip_art, v.creative, 18 * d);
  BannerTexts(p, strip_art, v.creative, d);
  if (v.expanded) {
    const PixelRect large{all.x, all.y, all.width, all.height - strip.height};
    const PixelRect large_art = Fit(large, 300.0f / 250.0f);
    DrawCreative(p, v.creative.mrec, large_art, v.creative, 22 * d);
    MrecTexts(p, large_art, v.creative, d);
    const PixelRect button = layout::CollapseButton(v, w, h);
    p.FillCircle(button.center(), button.width * 0.5f, kShade);
    Chevron(p, button, button.width * 0.42f, 2.5f * d, true, kWhite);
  } else {
    const PixelRect tab = layout::ExpandTab(v, w, h);
    p.FillRect(tab, kInk, 6 * d);
    Chevron(p, tab, std::min(tab.width, tab.height * 2) * 0.4f, 2.5f * d, false, kWhite);
  }
  AdChoices(p, creatives_.ad_choices, strip, d);
}

void ServiceOverlay::DrawFullScreen(OverlayPainter& p, const AdView& v) const {
  const float w = float(p.width()), h = float(p.height()), d = layout::Dp(w, h);
  const PixelRect screen{0, 0, w, h};
  p.FillRect(screen, Color{0, 0, 0, 1});
  DrawCreative(p, v.creative.poster, Fit(screen, 9.0f / 16.0f), v.creative, 30 * d);

  const PixelRect badge = layout::AdBadge(w, h);
  p.FillRect(badge, kBadge, 5 * d);
  p.DrawText("Ad", badge, 15 * d, kInk);

  const double elapsed = Now() - v.shown_at;
  const PixelRect close = layout::CloseButton(w, h);
  p.FillCircle(close.center(), close.width * 0.5f, kShade);
  if (v.closable) Cross(p, close, 0.4f, 2.5f * d, kWhite);
  else p.DrawText(Countdown(v.close_seconds - elapsed), close, 18 * d, kWhite);

  if (v.format == AdFormat::Rewarded) {
    const PixelRect bar{(w - 220 * d) * 0.5f, 14 * d, 220 * d, 30 * d};
    p.FillRect(bar, kShade, 15 * d);
    const std::string text =
        v.rewarded ? "Reward granted" : "Reward in " + Countdown(v.reward_seconds - elapsed) + " s";
    p.DrawText(text, bar, 16 * d, v.rewarded ? kBadge : kWhite);
  }
  const PixelRect headline{0, h - 170 * d, w, 40 * d};
  p.FillRect({0, h - 180 * d, w, 180 * d}, Color{0, 0, 0, 0.35f});
  p.DrawText(v.creative.headline, headline, 26 * d, kWhite);
  const PixelRect cta = layout::CallToAction(w, h);
  p.FillRect(cta, kAccent, 24 * d);
  p.DrawText(v.creative.call_to_action, cta, 20 * d, kWhite);
}

void ServiceOverlay::DrawToast(OverlayPainter& p) const {
  const float w = float(p.width()), h = float(p.height()), d = layout::Dp(w, h);
  const PixelRect r = layout::ToastRect(w, h);
  p.FillRect(r, Color{0.15f, 0.15f, 0.15f, 0.9f}, 20 * d);
  // Needs a toast in the queue, which Draw checks. Later toasts wait unseen until Pump removes
  // this one.
  p.DrawText(toasts_.front().text, r, 16 * d, kWhite);
}

void ServiceOverlay::DrawReview(OverlayPainter& p) const {
  const float w = float(p.width()), h = float(p.height()), d = layout::Dp(w, h);
  p.FillRect({0, 0, w, h}, Color{0, 0, 0, 0.4f});
  const PixelRect sheet = layout::ReviewSheet(w, h);
  p.FillRect(sheet, kWhite, 16 * d);
  p.DrawText(review_->title, {0, sheet.y + 18 * d, w, 30 * d}, 22 * d, kInk);
  p.DrawText("Tap a star to rate it", {0, sheet.y + 50 * d, w, 24 * d}, 15 * d, Color{0.4f, 0.4f, 0.45f, 1});
  for (int star = 1; star <= 5; ++star)
    Star(p, layout::ReviewStar(star, w, h), 0.9f, star <= review_->stars ? kStarOn : kStarOff);
  const PixelRect not_now = layout::ReviewNotNow(w, h), submit = layout::ReviewSubmit(w, h);
  p.FillRect(not_now, Color{0.92f, 0.92f, 0.94f, 1}, 22 * d);
  p.DrawText("Not now", not_now, 17 * d, kInk);
  p.FillRect(submit, review_->stars > 0 ? kAccent : kStarOff, 22 * d);
  p.DrawText("Submit", submit, 17 * d, kWhite);
}

}  // namespace services
