#include "app/SimViewWatch.h"

#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "game/ui/UIManager.h"

namespace mixstage {

void ViewWatch::Poll(engine::Engine& engine, Trace& trace) {
  // Looked up, never made: the loading scene has no manager, and the watch must not create one.
  if (!manager_) manager_ = engine.scenes().FindActiveComponent<UIManager>();
  if (!manager_) return;
  for (UIBase* view : manager_->Views()) {
    const std::string name = view->GetName();
    bool& was = showing_[name];
    if (was == view->IsShowing()) continue;
    was = view->IsShowing();
    trace.Event("view", {{"name", name}, {"showing", was}});
  }
}

}  // namespace mixstage
