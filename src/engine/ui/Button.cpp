// Button clicks and the pressed tint.
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && ResolveGroups(node()).interactable; }

void Button::SetTint(Color tint) {
  if (auto* g = GetComponent<Graphic>()) g->state_tint = tint;
}

void Button::OnPointerDown(PointerEventData&) {
  if (press_.Press(IsInteractable()) == PressBehavior::Change::Taken) SetTint(pressed_color);
}

void Button::OnPointerUp(PointerEventData&) {
  press_.Release();
  // White cancels the multiplied tint, whether or not the press was taken.
  SetTint({1, 1, 1, 1});
}

void Button::OnPointerClick(PointerEventData&) {
  // Checked again here, since the button may have been switched off after the press.
  if (!IsInteractable()) return;
  on_click_calls.Invoke();
  on_click.Invoke();
}

void Button::OnDisable() {
  // Otherwise a button disabled while held would come back still tinted.
  press_.Cancel();
  SetTint({1, 1, 1, 1});
}

void Button::Fields(FieldVisitor& v) {
  v.Field("interactable", interactable);
  v.Field("pressed_color", pressed_color);
  // The field name "on_click" stands for the designer calls, not for the on_click member.
  v.Field("on_click", on_click_calls);
}

}  // namespace engine
