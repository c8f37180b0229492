// The one show/hide primitive of the user interface.
#pragma once

namespace engine {
class CanvasGroup;
}

namespace FrameWorkUtility {

// Alpha 1 and pointer input on when active; alpha 0 and no pointer input otherwise. Nothing else
// changes (not the interactable flag, not the node's active state). A missing group logs an error.
void SetActive(engine::CanvasGroup* canvasGroup, bool isActive);

}  // namespace FrameWorkUtility
