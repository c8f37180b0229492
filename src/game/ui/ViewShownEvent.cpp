/*
 * Compares the view's showing flag with the value from the last update and invokes the event on a
 * change from hidden to showing.
 */
#include "game/ui/ViewShownEvent.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ui/UIBase.h"

void ViewShownEvent::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("OnShown", OnShown);
  visitor.Field("_firstTimeOnly", _firstTimeOnly);
  visitor.Field("_fired", _fired);
}

void ViewShownEvent::Update() {
  if (_fired && _firstTimeOnly) return;
  const UIBase* view = node()->GetComponent<UIBase>();
  if (!view) {
    engine::Log::Warning("ViewShownEvent: " + node()->name() + " holds no view; the event never fires");
    SetEnabled(false);
    return;
  }
  const bool showing = view->IsShowing();
  if (showing && !_wasShowing) {
    // Set before the actions run, so the flag already holds while they do.
    _fired = true;
    OnShown.Invoke();
  }
  _wasShowing = showing;
}
