/*
 * Shows or hides a view through its canvas group alone, so a hidden view's node stays active and
 * keeps updating.
 */
#include "game/ui/FrameWorkUtility.h"

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

namespace FrameWorkUtility {

void SetActive(engine::CanvasGroup* canvasGroup, bool isActive) {
  if (!canvasGroup) {
    engine::Log::Error("SetActive: the view has no canvas group");
    return;
  }
  canvasGroup->alpha = isActive ? 1.0f : 0.0f;
  canvasGroup->blocks_raycasts = isActive;
}

}  // namespace FrameWorkUtility
