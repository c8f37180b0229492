// A multicast event with subscribe / unsubscribe by owner. Raising iterates over a copy, so handlers
// may subscribe or unsubscribe while it runs; a handler removed during a raise is not called after.
// A scene object that subscribes itself is held by its life: once it is destroyed its handlers are
// never called again, whether or not it unsubscribed.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler for `owner` (any address that identifies the subscriber).
  void Subscribe(const void* owner, Handler handler) {
    entries_.push_back(std::make_shared<Entry>(Entry{owner, std::move(handler), true, false, {}}));
  }
  // Adds a handler for a scene object, dropped when the object is destroyed.
  void Subscribe(const Object* owner, Handler handler) {
    std::erase_if(entries_, [](const auto& e) { return e->Gone(); });
    std::weak_ptr<char> life = owner ? owner->Life() : std::weak_ptr<char>();
    entries_.push_back(std::make_shared<Entry>(Entry{owner, std::move(handler), true, true, std::move(life)}));
  }
  // Removes every handler of `owner`.
  void Unsubscribe(const void* owner) {
    for (auto& e : entries_)
      if (e->owner == owner) e->live = false;
    std::erase_if(entries_, [owner](const auto& e) { return e->owner == owner; });
  }
  void Clear() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }
  // Handlers that may still be called (those of destroyed objects do not count).
  size_t size() const {
    size_t n = 0;
    for (const auto& e : entries_) n += !e->Gone();
    return n;
  }

  void Raise(Args... args) const {
    auto copy = entries_;
    for (auto& e : copy)
      if (e->live && !e->Gone()) e->handler(args...);
  }

 private:
  struct Entry {
    const void* owner;
    Handler handler;
    bool live;
    bool bound;  // held by the life of a scene object
    std::weak_ptr<char> life;
    bool Gone() const { return bound && life.expired(); }
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
