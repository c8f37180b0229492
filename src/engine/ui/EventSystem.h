// Delivers one pointer's events to UI elements. In the frame's input phase it takes the queued
// pointer events, hit-tests in draw order (the last element drawn under the point wins) and sends
// down / up / enter / exit / click / begin-drag / drag / end-drag to handler components; then it
// offers each queued key to the key handlers, topmost first.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

struct PointerEvent;
struct KeyEvent;
class Graphic;

class EventSystem : public Component {
  MIXSTAGE_COMPONENT(EventSystem, "EventSystem")

 public:
  // Pixels the pointer must move from the press before a drag begins.
  float drag_threshold = 10;

  // The topmost element under a window pixel that receives input: a graphic with raycast_target on an
  // active node whose canvas groups let hits through. Null when there is none.
  static Node* Raycast(Vec2 screen);
  // Handles one pointer event now (the input hook calls this for each queued event).
  void Process(const PointerEvent& event);
  // Offers a key to the active key handlers of the loaded scenes, the last in tree order first, until
  // one uses it; true when one did.
  bool DeliverKey(const KeyEvent& key);
  // A finger's tap at a window pixel, or its drag from one pixel to another (press, one move,
  // release), delivered at once as queued events are, for keys that stand for touches. They pass no
  // input filter: views over the game (advertisements) never receive them. False, doing nothing,
  // while a press is in progress (one touch at a time).
  bool Tap(Vec2 at);
  bool Drag(Vec2 from, Vec2 to);
  // Whether a press is in progress.
  bool pressed() const { return pressed_; }
  // The state of the current (or last) press, for inspection.
  const PointerEventData& pointer() const { return data_; }
  // Whether the pointer is over a UI element that receives input.
  bool IsPointerOverElement() const { return static_cast<bool>(data_.pointer_enter); }

  // Lists the designer fields for cloning, dumps and binding.
  void Fields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ProcessFrame();
  void Press(Vec2 at);
  void Move(Vec2 at);
  void Release(Vec2 at);
  void UpdateHover(Node* hit);

  PointerEventData data_;
  bool pressed_ = false;
};

// The nearest node from `start` up whose components include an active handler of type H.
template <class H>
Node* FindHandlerNode(Node* start);

}  // namespace engine
