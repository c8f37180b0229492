/*
 * Filters finger events by the multi-touch switch and passes them on as pointer actions,
 * remembering one finger's id between calls.
 */
#include "engine/render/TouchInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace engine {

void TouchInput::Handle(const SDL_Event& event, float width, float height) {
  if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERMOTION && event.type != SDL_FINGERUP) return;
  const SDL_TouchFingerEvent& f = event.tfinger;
  const bool several = engine_.app().multi_touch_enabled;
  const bool first = finger_ && *finger_ == f.fingerId;
  if (event.type == SDL_FINGERDOWN) {
    if (finger_ && !several) return;  // one touch at a time: a second finger does nothing
    finger_ = f.fingerId;
  } else if (!first && !several) {
    // Drops the moves and the lift of a finger whose press was ignored, so no Up arrives without
    // its Down.
    return;
  }
  const Vec2 at{f.x * width, f.y * height};
  switch (event.type) {
    case SDL_FINGERDOWN: engine_.input().Push({PointerAction::Down, at}); break;
    case SDL_FINGERMOTION: engine_.input().Push({PointerAction::Move, at}); break;
    // Only SDL_FINGERUP gets here, given the test at the top.
    default:
      if (first) finger_.reset();
      engine_.input().Push({PointerAction::Up, at});
      break;
  }
}

}  // namespace engine
