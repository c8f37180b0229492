// UI tweens: each is a getter and setter pair handed to TweenManager's typed tweens.
#include "engine/ui/UiTweens.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Animates single fields of UI components by giving the engine's tween manager a getter, a setter,
// a target value and a duration. Each helper first checks its component; a null one logs an error
// with the helper's name and returns a default handle, so no tween is created.
TweenHandle NullTarget(const char* helper) {
  Log::Error(std::string(helper) + " needs a component, got null");
  return {};
}

}  // namespace

TweenHandle TweenFillAmount(Image* image, float to, double duration) {
  if (!image) return NullTarget("TweenFillAmount");
  return Engine::Current().tweens().FloatTo(
      image, [image] { return image->fill_amount; }, [image](float v) { image->fill_amount = v; }, to, duration);
}

TweenHandle TweenAnchoredPosition(RectTransform* rect, Vec2 to, double duration) {
  if (!rect) return NullTarget("TweenAnchoredPosition");
  // Animates anchored_position rather than the node's local_position, because layout recomputes
  // local_position from it and would overwrite a direct change wherever the parent has a rect.
  return Engine::Current().tweens().Vec2To(
      rect, [rect] { return rect->anchored_position; }, [rect](Vec2 v) { rect->anchored_position = v; }, to, duration);
}

TweenHandle TweenAlpha(CanvasGroup* group, float to, double duration) {
  if (!group) return NullTarget("TweenAlpha");
  return Engine::Current().tweens().FloatTo(
      group, [group] { return group->alpha; }, [group](float v) { group->alpha = v; }, to, duration);
}

}  // namespace engine
