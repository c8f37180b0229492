/*
 * Tracks one press through pointer events: the press decides `_onHold`, leaving and entering swap
 * the two scales while it is set, and release or disabling clears it. Awake has to capture the
 * resting scale and the button first.
 */
#include "framework/ui/HoldToScaleButton.h"

#include "engine/core/Node.h"

namespace Framework {

void HoldToScaleButton::Fields(engine::FieldVisitor& v) {
  v.Field("_scaleValue", _scaleValue);
  v.Field("_scaleTarget", _scaleTarget);
  v.Field("_baseScale", _baseScale);
  v.Field("_onHold", _onHold);
  v.Field("_button", _button);
}

void HoldToScaleButton::Awake() {
  _baseScale = node()->local_scale;
  _button = GetComponent<engine::Button>();
  if (!_scaleTarget) _scaleTarget = node();
}

void HoldToScaleButton::OnPointerDown(engine::PointerEventData&) {
  // Interactable as the button itself decides: its own flag and every canvas group above it.
  _onHold = _button && _button->IsInteractable();
  if (_onHold) node()->local_scale = _scaleValue;
}

void HoldToScaleButton::OnPointerExit(engine::PointerEventData&) {
  // `_onHold` stays set here, which lets OnPointerEnter grow the node again within the same press.
  if (_onHold) node()->local_scale = _baseScale;
}

void HoldToScaleButton::OnPointerEnter(engine::PointerEventData&) {
  if (_onHold) node()->local_scale = _scaleValue;
}

void HoldToScaleButton::OnPointerUp(engine::PointerEventData&) {
  _onHold = false;
  node()->local_scale = _baseScale;
}

void HoldToScaleButton::OnDisable() {
  // Ending the hold stops a later pointer entry from growing the node without a new press.
  _onHold = false;
  node()->local_scale = _baseScale;
}

}  // namespace Framework
