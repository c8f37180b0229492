/*
 * Clears a flag and sets it again through a reference after a wait, so the flag must outlive the
 * task.
 */
#include "game/ads/AdsInterval.h"

#include "engine/core/Component.h"

namespace AdsInterval {

engine::Task WaitEnd(bool& open, double seconds) {
  co_await engine::WaitRealtime(seconds);
  open = true;
}

void Close(engine::Component& owner, bool& open, double seconds) {
  open = false;
  owner.StartTask(WaitEnd(open, seconds));
}

}  // namespace AdsInterval
