// Press feedback: the node shrinks to 90 % of its resting scale while pressed and springs back on
// release, with no animation.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace Framework {

class ButtonScale : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
  MIXSTAGE_COMPONENT(ButtonScale, "Framework.ButtonScale")

 public:
  // The node's local scale when the component was created.
  engine::Vec3 _localScale{1, 1, 1};

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void Fields(engine::FieldVisitor& v) override { v.Field("_localScale", _localScale); }

 protected:
  void Awake() override;
};

}  // namespace Framework
