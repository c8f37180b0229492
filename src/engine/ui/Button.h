// A clickable UI element: on a pointer click while interactable (its own flag and every canvas group
// above) runs its designer-wired calls, then its code listeners; tints its picture while pressed.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/NodeActions.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PressBehavior.h"

namespace engine {

// The listeners of a button's click.
class ButtonClickedEvent {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listener_count() const { return listeners_.size(); }
  // Calls every listener in the order added; listeners may add or remove listeners meanwhile.
  void Invoke() const {
    auto copy = listeners_;
    for (auto& l : copy) l();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
  MIXSTAGE_COMPONENT(Button, "Button")

 public:
  // False: presses are ignored and no click is raised.
  bool interactable = true;
  // Multiplied into the node's graphic while pressed.
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  // Raised on each click while interactable, after the designer-wired calls.
  ButtonClickedEvent on_click;
  // The calls a scene file wires to the click (its field "on_click"); RemoveAllListeners leaves them.
  NodeActions on_click_calls;

  // Its own flag and the canvas groups above both allow it.
  bool IsInteractable() const;

  // Tints the graphic when an interactable button is pressed.
  void OnPointerDown(PointerEventData& data) override;
  // Clears the tint, wherever the pointer let go.
  void OnPointerUp(PointerEventData& data) override;
  // Raises on_click when interactable.
  void OnPointerClick(PointerEventData& data) override;
  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;

 protected:
  void OnDisable() override;

 private:
  void SetTint(Color tint);

  // The tint shows from the press to its release (sliding off keeps it).
  PressBehavior press_;
};

}  // namespace engine
