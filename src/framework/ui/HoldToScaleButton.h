// Press feedback for a button: while the pointer holds an interactable button the node grows to
// `_scaleValue`, back to rest when the pointer slides off, grown again when it slides back on, and at
// rest on release or when the component is disabled. A button that is not interactable never grows.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PressBehavior.h"

namespace Framework {

class HoldToScaleButton : public engine::Component,
                          public engine::PointerDownHandler,
                          public engine::PointerExitHandler,
                          public engine::PointerUpHandler,
                          public engine::PointerEnterHandler {
  MIXSTAGE_COMPONENT(HoldToScaleButton, "Framework.HoldToScaleButton")

 public:
  // The local scale while held.
  engine::Vec3 _scaleValue{1.2f, 1.2f, 1.2f};
  // Resolved to the own node when unset; the own node is the one scaled either way.
  engine::Handle<engine::Node> _scaleTarget;
  // The node's local scale at rest, captured on creation.
  engine::Vec3 _baseScale{1, 1, 1};
  // The pointer went down on an interactable button and has not been released.
  bool _onHold = false;
  // The button of the same node, found on creation.
  engine::Handle<engine::Button> _button;

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerEnter(engine::PointerEventData& data) override;
  void Fields(engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  // The press, held in _onHold: the node is grown while it is held with the pointer over it.
  engine::PressBehavior _press{_onHold};
};

}  // namespace Framework
