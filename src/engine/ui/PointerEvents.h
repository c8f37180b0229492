// The pointer event record and the handler interfaces the event system delivers to. A component
// implements the interfaces it cares about; delivery goes to the hit node or its nearest ancestor
// with an active handler of that kind.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Node;

struct PointerEventData {
  Vec2 position;               // window pixels, origin top-left, y down
  Vec2 press_position;         // where the current press began
  Vec2 delta;                  // movement since the previous event
  Handle<Node> pointer_press;  // the element that took the press (down, or click when none takes down)
  Handle<Node> pointer_enter;  // the element under the pointer
  Handle<Node> pointer_drag;   // the drag handler chosen at the press
  bool dragging = false;
  bool eligible_for_click = false;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  // Sent to the nearest handler above the element under a new press.
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  // Sent to the element that took the press, wherever the pointer is released.
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  // Sent to each node the pointer newly hovers, outermost first.
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  // Sent to each node the pointer no longer hovers, innermost first.
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  // Sent when the pointer is released over the element it was pressed on, without a drag between.
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  // Sent once the pointer has moved past the drag threshold while pressed.
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // Each move while dragging, starting with the move that began the drag.
  virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  // Sent on release after a drag, after the pointer-up.
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace engine
