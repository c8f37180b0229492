// Sizes in dp, as the advertising formats define them: banner 320 x 50, MREC 300 x 250.
#include "services/overlay/OverlayLayout.h"

#include <algorithm>

namespace services::layout {
namespace {

constexpr float kBannerW = 320, kBannerH = 50, kMrecW = 300, kMrecH = 250;
constexpr float kExpandedH = 250;  // a collapsible banner's large state above its strip
constexpr float kButton = 32;

// `width` and `height` are the view's, `w` and `h` the screen's, all in pixels with y growing
// downwards. A 320 x 50 view at the bottom centre of a 360 x 640 screen lands at (20, 590).
engine::PixelRect Placed(AdPosition position, float width, float height, float w, float h) {
  switch (position) {
    case AdPosition::BottomCenter: return {(w - width) * 0.5f, h - height, width, height};
    case AdPosition::TopCenter: return {(w - width) * 0.5f, 0, width, height};
    case AdPosition::CenterLeft: return {0, (h - height) * 0.5f, width, height};
    case AdPosition::Centered: return {(w - width) * 0.5f, (h - height) * 0.5f, width, height};
  }
  return {0, 0, width, height};
}

// A height_dp of 0 or less means the ordinary 50 dp.
float StripHeight(const AdView& view, float d) { return (view.height_dp > 0 ? view.height_dp : kBannerH) * d; }

}  // namespace

// The shorter side is used so that turning the screen keeps sizes: 1080 x 2400 and 2400 x 1080
// both give 3. The floor of 0.1 keeps rects from shrinking to nothing in a tiny or zero-sized
// window.
float Dp(float w, float h) { return std::max(0.1f, std::min(w, h) / 360.0f); }

engine::PixelRect ViewRect(const AdView& view, float w, float h) {
  const float d = Dp(w, h);
  switch (view.format) {
    case AdFormat::Mrec: return Placed(view.position, kMrecW * d, kMrecH * d, w, h);
    case AdFormat::CollapsibleBanner: {
      // Grows upwards from the bottom edge at full width, whatever the view's position says. At 3
      // pixels per dp a 50 dp strip is 150 high, and 900 when expanded.
      const float strip = StripHeight(view, d), height = strip + (view.expanded ? kExpandedH * d : 0);
      return {0, h - height, w, height};
    }
    case AdFormat::Banner: {
      // width_px is in pixels, not dp, and is capped at the screen; 0 or less means 320 dp. The
      // height does not follow it.
      const float width = view.width_px > 0 ? std::min(view.width_px, w) : kBannerW * d;
      return Placed(view.position, width, kBannerH * d, w, h);
    }
    default: return {0, 0, w, h};
  }
}

engine::PixelRect StripRect(const AdView& view, float w, float h) {
  const float strip = StripHeight(view, Dp(w, h));
  return {0, h - strip, w, strip};
}

engine::PixelRect CollapseButton(const AdView& view, float w, float h) {
  const float d = Dp(w, h);
  const engine::PixelRect all = ViewRect(view, w, h);
  // Kept 6 dp from the right and from the view's top, so it moves with the view's height.
  return {w - (kButton + 6) * d, all.y + 6 * d, kButton * d, kButton * d};
}

engine::PixelRect ExpandTab(const AdView& view, float w, float h) {
  const float d = Dp(w, h);
  const engine::PixelRect strip = StripRect(view, w, h);
  // 32 x 24 dp, with its lower edge on the strip's top edge. It lies outside ViewRect of a
  // collapsed view, so hit tests have to ask for it separately.
  return {w - (kButton + 6) * d, strip.y - kButton * 0.75f * d, kButton * d, kButton * 0.75f * d};
}

engine::PixelRect CloseButton(float w, float h) {
  const float d = Dp(w, h);
  return {w - (kButton + 12) * d, 12 * d, kButton * d, kButton * d};
}

engine::PixelRect AdBadge(float w, float h) {
  const float d = Dp(w, h);
  return {12 * d, 16 * d, 34 * d, 22 * d};
}

engine::PixelRect CallToAction(float w, float h) {
  const float d = Dp(w, h);
  return {(w - 200 * d) * 0.5f, h - 110 * d, 200 * d, 48 * d};
}

engine::PixelRect ToastRect(float w, float h) {
  const float d = Dp(w, h);
  // The pill's bottom is 70 dp above the screen's: 50 for an ordinary banner and 20 of air, then
  // its own 40.
  return {(w - 280 * d) * 0.5f, h - (kBannerH + 20 + 40) * d, 280 * d, 40 * d};
}

engine::PixelRect ReviewSheet(float w, float h) {
  const float d = Dp(w, h);
  return {0, h - 240 * d, w, 240 * d};
}

engine::PixelRect ReviewStar(int star, float w, float h) {
  const float d = Dp(w, h);
  const engine::PixelRect sheet = ReviewSheet(w, h);
  // Five stars and four gaps make 252 dp. On a 360 dp wide screen the row starts at 54 and star 3
  // at 158, putting its middle at 180, the centre.
  const float size = 44 * d, gap = 8 * d, row = 5 * size + 4 * gap;
  return {(w - row) * 0.5f + float(star - 1) * (size + gap), sheet.y + 84 * d, size, size};
}

engine::PixelRect ReviewSubmit(float w, float h) {
  const float d = Dp(w, h);
  const engine::PixelRect sheet = ReviewSheet(w, h);
  // Starts 8 dp right of the centre, while "Not now" ends 8 dp left of it, so the two 140 dp
  // buttons are 16 apart.
  return {w * 0.5f + 8 * d, sheet.y + 160 * d, 140 * d, 44 * d};
}

engine::PixelRect ReviewNotNow(float w, float h) {
  const float d = Dp(w, h);
  const engine::PixelRect sheet = ReviewSheet(w, h);
  return {w * 0.5f - 148 * d, sheet.y + 160 * d, 140 * d, 44 * d};
}

}  // namespace services::layout
