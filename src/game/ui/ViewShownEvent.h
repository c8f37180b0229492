// Fires a designer-wired event when the view on its node starts showing: the first time only
// (`_firstTimeOnly`, the default) or every time. Views show and hide through their canvas group and
// are never deactivated, so this follows the view's showing flag from frame to frame; a show is seen
// on the frame it happens, or on the next one when it happens after this component's update.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/NodeActions.h"

class ViewShownEvent : public engine::Component {
  MIXSTAGE_COMPONENT(ViewShownEvent, "ViewShownEvent")
 public:
  engine::NodeActions OnShown;
  bool _firstTimeOnly = true;

  // OnShown, _firstTimeOnly, and whether it has fired.
  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Update() override;

 private:
  bool _wasShowing = false;
  bool _fired = false;
};
