// The pointer input queue: the window (or the simulator) pushes one finger's events in window pixels
// from the top-left corner; the event system takes them in the frame's input phase.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
  PointerAction action;
  Vec2 position;  // window pixels, origin top-left, y down
};

class Input {
 public:
  void Push(PointerEvent e) {
    queue_.push_back(e);
    if (e.action == PointerAction::Down) pressed_ = true;
    if (e.action == PointerAction::Up) pressed_ = false;
    position_ = e.position;
  }
  // Takes every event pushed since the last call, oldest first.
  std::vector<PointerEvent> Take() {
    std::vector<PointerEvent> out;
    out.swap(queue_);
    return out;
  }
  bool pressed() const { return pressed_; }
  Vec2 position() const { return position_; }

 private:
  std::vector<PointerEvent> queue_;
  bool pressed_ = false;
  Vec2 position_;
};

}  // namespace engine
