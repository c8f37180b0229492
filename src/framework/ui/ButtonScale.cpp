/*
 * Scales the node on pointer events, from the scale Awake stored, so repeated presses do not
 * shrink it further.
 */
#include "framework/ui/ButtonScale.h"

#include "engine/core/Node.h"

namespace Framework {

void ButtonScale::Awake() { _localScale = node()->local_scale; }

void ButtonScale::OnPointerDown(engine::PointerEventData&) { node()->local_scale = _localScale * 0.9f; }

void ButtonScale::OnPointerUp(engine::PointerEventData&) { node()->local_scale = _localScale; }

}  // namespace Framework
