// Ready-made tweens of UI values on top of the tween library: an image's fill amount, a rect's
// anchored position and a canvas group's alpha. The component is the tween's target, so
// Kill(component) ends them and destroying the component drops them.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Image;
class RectTransform;

// Image::fill_amount to `to` over `duration` seconds. A null image logs an error and gives an
// inactive handle.
TweenHandle TweenFillAmount(Image* image, float to, double duration);
// RectTransform::anchored_position to `to`.
TweenHandle TweenAnchoredPosition(RectTransform* rect, Vec2 to, double duration);
// CanvasGroup::alpha to `to`.
TweenHandle TweenAlpha(CanvasGroup* group, float to, double duration);

}  // namespace engine
