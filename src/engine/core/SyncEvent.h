// A multicast event that any thread may subscribe to, unsubscribe from and raise. Handlers run on the
// raising thread, outside the lock, over a snapshot taken when the raise began; a handler removed
// meanwhile may still run once in a raise that had already begun on another thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

template <class... Args>
class SyncEvent {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler for `owner` (any address that identifies the subscriber).
  void Subscribe(const void* owner, Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    next->push_back({owner, std::make_shared<Handler>(std::move(handler))});
    list_ = std::move(next);
  }
  // Removes every handler of `owner`.
  void Unsubscribe(const void* owner) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    std::erase_if(*next, [owner](const Entry& e) { return e.owner == owner; });
    list_ = std::move(next);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    list_ = std::make_shared<List>();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return list_->size();
  }

  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = list_;
    }
    for (const Entry& e : *snapshot) (*e.handler)(args...);
  }

 private:
  struct Entry {
    const void* owner;
    std::shared_ptr<Handler> handler;
  };
  using List = std::vector<Entry>;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_ = std::make_shared<List>();
};

}  // namespace engine
