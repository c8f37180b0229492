// The handler interface keys are delivered to. Keys have no position: the event system offers each
// key to every active handler, the one drawn on top first (the reverse of tree order), until one
// uses it.
#pragma once

#include "engine/core/Keys.h"

namespace engine {

class EventSystem;

class KeyHandler {
 public:
  virtual ~KeyHandler() = default;
  // A key went down. Returns true when the handler used it (no one else hears it). `events` is the
  // event system delivering it, through which a key that stands for a touch makes that touch.
  virtual bool OnKey(const KeyEvent& key, EventSystem& events) = 0;
};

}  // namespace engine
