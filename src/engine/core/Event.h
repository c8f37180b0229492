// A multicast event with subscribe / unsubscribe by owner. Raising iterates over a copy, so handlers
// may subscribe or unsubscribe while it runs; a handler removed during a raise is not called after.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler for `owner` (any address that identifies the subscriber).
  void Subscribe(const void* owner, Handler handler) {
    entries_.push_back(std::make_shared<Entry>(Entry{owner, std::move(handler), true}));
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
  size_t size() const { return entries_.size(); }

  void Raise(Args... args) const {
    auto copy = entries_;
    for (auto& e : copy)
      if (e->live) e->handler(args...);
  }

 private:
  struct Entry {
    const void* owner;
    Handler handler;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
