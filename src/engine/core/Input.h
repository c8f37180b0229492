// The input queue: the window (or the simulator) pushes one finger's events in window pixels from the
// top-left corner, and the keys that go down; the event system takes them in the frame's input phase.
// Filters see every event as it is pushed, as views drawn over the game (an advertisement) take the
// touches that land on them, and the keys while they cover it, before the game's event system can.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Keys.h"
#include "engine/core/Math.h"

namespace engine {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
  PointerAction action;
  Vec2 position;  // window pixels, origin top-left, y down
};

class Input {
 public:
  // Queues the event unless a filter consumes it.
  void Push(PointerEvent e) {
    if (e.action == PointerAction::Down) pressed_ = true;
    if (e.action == PointerAction::Up) pressed_ = false;
    position_ = e.position;
    auto filters = filters_;  // a filter may remove filters
    for (auto& f : filters)
      if (f.second(e)) return;
    if (e.action == PointerAction::Down) ++presses_;
    queue_.push_back(e);
  }
  // Takes every event queued since the last call, oldest first.
  std::vector<PointerEvent> Take() {
    std::vector<PointerEvent> out;
    out.swap(queue_);
    return out;
  }
  // Queues a key unless a key filter consumes it. Past kMaxQueuedKeys untaken keys (no event system
  // is running) later ones are dropped.
  void PushKey(KeyEvent e) {
    auto filters = key_filters_;
    for (auto& f : filters)
      if (f.second(e)) return;
    if (keys_.size() < kMaxQueuedKeys) keys_.push_back(e);
  }
  std::vector<KeyEvent> TakeKeys() {
    std::vector<KeyEvent> out;
    out.swap(keys_);
    return out;
  }
  static constexpr size_t kMaxQueuedKeys = 64;
  // Adds a filter for `owner`; it returns true for an event it consumes. Filters run in the order added.
  void AddFilter(const void* owner, std::function<bool(const PointerEvent&)> filter) {
    filters_.emplace_back(owner, std::move(filter));
  }
  // Adds a key filter for `owner`; it returns true for a key it consumes.
  void AddKeyFilter(const void* owner, std::function<bool(const KeyEvent&)> filter) {
    key_filters_.emplace_back(owner, std::move(filter));
  }
  // Adds a cover test for `owner`: whether a touch at a window pixel would land on a view of the
  // owner's over the game (and so never reach the game).
  void AddCoverTest(const void* owner, std::function<bool(Vec2)> covers) {
    cover_tests_.emplace_back(owner, std::move(covers));
  }
  // Whether any view over the game would take a touch at `at`.
  bool Covered(Vec2 at) const {
    return std::any_of(cover_tests_.begin(), cover_tests_.end(), [at](const auto& t) { return t.second(at); });
  }
  // Removes the owner's pointer and key filters and cover tests.
  void RemoveFilters(const void* owner) {
    std::erase_if(filters_, [owner](const auto& f) { return f.first == owner; });
    std::erase_if(key_filters_, [owner](const auto& f) { return f.first == owner; });
    std::erase_if(cover_tests_, [owner](const auto& f) { return f.first == owner; });
  }
  bool pressed() const { return pressed_; }
  // Presses that reached the game (past the filters) since the start: an observer that remembers the
  // count it last saw knows whether the finger went down since, on a control or not.
  uint64_t presses() const { return presses_; }
  Vec2 position() const { return position_; }

 private:
  std::vector<PointerEvent> queue_;
  std::vector<std::pair<const void*, std::function<bool(const PointerEvent&)>>> filters_;
  std::vector<KeyEvent> keys_;
  std::vector<std::pair<const void*, std::function<bool(const KeyEvent&)>>> key_filters_;
  std::vector<std::pair<const void*, std::function<bool(Vec2)>>> cover_tests_;
  bool pressed_ = false;
  uint64_t presses_ = 0;
  Vec2 position_;
};

}  // namespace engine
