/*
 * Maps pointer events to the node's scale through _press, which reports whether an event changed
 * the press. Down, exit and enter rescale only on the matching change, while release and disable
 * rescale unconditionally. Awake has to capture _baseScale first, since every return to rest
 * writes it back.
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
  if (_press.Press(_button && _button->IsInteractable()) == engine::PressBehavior::Change::Taken)
    node()->local_scale = _scaleValue;
}

void HoldToScaleButton::OnPointerExit(engine::PointerEventData&) {
  if (_press.Exit() == engine::PressBehavior::Change::Left) node()->local_scale = _baseScale;
}

void HoldToScaleButton::OnPointerEnter(engine::PointerEventData&) {
  if (_press.Enter() == engine::PressBehavior::Change::Returned) node()->local_scale = _scaleValue;
}

// Released or not, the node comes to rest.
void HoldToScaleButton::OnPointerUp(engine::PointerEventData&) {
  _press.Release();
  node()->local_scale = _baseScale;
}

// A node disabled in mid-press may get no release, so the hold is dropped and the scale restored
// here.
void HoldToScaleButton::OnDisable() {
  _press.Cancel();
  node()->local_scale = _baseScale;
}

}  // namespace Framework
