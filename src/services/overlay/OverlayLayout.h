// Where each overlay view sits, in output pixels, for a screen of `w` x `h` pixels. Drawing, hit
// tests and the simulator's taps all read these, so what is drawn is what is touched.
#pragma once

#include "engine/render/Overlay.h"
#include "services/overlay/ServiceOverlay.h"

namespace services::layout {

// Pixels per dp: the short side of the screen is 360 dp.
float Dp(float w, float h);
// A banner, MREC or collapsible banner: the whole view (the expanded area included when expanded).
engine::PixelRect ViewRect(const AdView& view, float w, float h);
// A collapsible banner: its strip, its collapse button (expanded) and its expand tab (collapsed).
engine::PixelRect StripRect(const AdView& view, float w, float h);
engine::PixelRect CollapseButton(const AdView& view, float w, float h);
engine::PixelRect ExpandTab(const AdView& view, float w, float h);
// A full-screen view's close button, "Ad" badge and call-to-action button.
engine::PixelRect CloseButton(float w, float h);
engine::PixelRect AdBadge(float w, float h);
engine::PixelRect CallToAction(float w, float h);
// The toast's pill.
engine::PixelRect ToastRect(float w, float h);
// The review sheet, its stars (1 to 5) and its two buttons.
engine::PixelRect ReviewSheet(float w, float h);
engine::PixelRect ReviewStar(int star, float w, float h);
engine::PixelRect ReviewSubmit(float w, float h);
engine::PixelRect ReviewNotNow(float w, float h);

}  // namespace services::layout
