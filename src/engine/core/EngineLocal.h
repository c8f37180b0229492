// Values that belong to one engine but are reached by a static name, as a game reaches its managers
// (`T::Instance()`, `T::instance`) and their events: `static inline EngineLocal<Event<bool>> OnChange;`
// gives every engine an event of its own, made on first use and dropped with that engine, so two
// engines in one process never see each other's.
//
// The static name finds the value of the current engine (Engine::Current: the engine whose frame is
// running, else the last one made), so it is for the frame-loop thread. Another thread never looks a
// value up: the frame loop hands it the value itself (shared(), which keeps it alive as long as the
// thread holds it, past its engine if need be).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

// The engine-local values of one engine, by the number each static name draws on first use.
class EngineLocals {
 public:
  EngineLocals() = default;
  ~EngineLocals() { Clear(); }
  EngineLocals(const EngineLocals&) = delete;
  EngineLocals& operator=(const EngineLocals&) = delete;

  // The slot of value `id`, empty until the value is made.
  std::shared_ptr<void>& Slot(size_t id) {
    if (id >= slots_.size()) slots_.resize(id + 1);
    return slots_[id];
  }
  // The value `id` when it was made; null otherwise.
  void* Find(size_t id) const { return id < slots_.size() ? slots_[id].get() : nullptr; }
  // Drops every value, the last numbered first; a value's destructor may reach the others, or make
  // new ones, which go too.
  void Clear();

  // The number of the next static name to ask; any thread.
  static size_t NextId();

 private:
  std::vector<std::shared_ptr<void>> slots_;
};

template <class T>
class EngineLocal {
 public:
  constexpr EngineLocal() = default;
  EngineLocal(const EngineLocal&) = delete;
  EngineLocal& operator=(const EngineLocal&) = delete;

  // The current engine's value, made (default-constructed) on first use.
  T& get() const { return Of(Engine::Current()); }
  T& operator*() const { return get(); }
  T* operator->() const { return &get(); }

  // `engine`'s value, made on first use.
  T& Of(Engine& engine) const {
    std::shared_ptr<void>& slot = engine.locals().Slot(Id());
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // `engine`'s value if it was made, else null; makes nothing.
  T* FindIn(Engine& engine) const { return static_cast<T*>(engine.locals().Find(Id())); }
  // The current engine's value as a shared pointer, for a thread that may use it after the frame
  // loop handed it over.
  std::shared_ptr<T> shared() const { return SharedOf(Engine::Current()); }
  std::shared_ptr<T> SharedOf(Engine& engine) const {
    std::shared_ptr<void>& slot = engine.locals().Slot(Id());
    if (!slot) slot = std::make_shared<T>();
    return std::static_pointer_cast<T>(slot);
  }

 private:
  size_t Id() const {
    size_t id = id_.load(std::memory_order_acquire);
    if (id != kNone) return id;
    size_t expected = kNone;
    const size_t drawn = EngineLocals::NextId();
    // Two threads may draw at once; the first number stored is the name's for good.
    return id_.compare_exchange_strong(expected, drawn, std::memory_order_acq_rel) ? drawn : expected;
  }
  static constexpr size_t kNone = ~size_t(0);
  mutable std::atomic<size_t> id_{kNone};
};

// A manager's registered instance in each engine, under a static name: reads like a Handle (null
// when the current engine has none registered, or when there is no engine at all).
template <class T>
class EngineHandle {
 public:
  constexpr EngineHandle() = default;
  EngineHandle(const EngineHandle&) = delete;
  EngineHandle& operator=(const EngineHandle&) = delete;

  T* get() const {
    const Handle<T>* handle = Find();
    return handle ? handle->get() : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The address registered, alive or not; for identity only.
  T* address() const {
    const Handle<T>* handle = Find();
    return handle ? handle->address() : nullptr;
  }
  // Registers `instance` in the current engine.
  EngineHandle& operator=(Handle<T> instance) {
    slot_.get() = std::move(instance);
    return *this;
  }
  // Forgets the current engine's registration.
  void reset() {
    if (Engine* engine = Engine::TryCurrent())
      if (Handle<T>* handle = slot_.FindIn(*engine)) handle->reset();
  }

 private:
  const Handle<T>* Find() const {
    Engine* engine = Engine::TryCurrent();
    return engine ? slot_.FindIn(*engine) : nullptr;
  }
  EngineLocal<Handle<T>> slot_;
};

// A flag of each engine under a static name, starting as `initial` in every engine. Through the static
// name, frame-loop thread only; a thread that the frame loop handed the flag (shared()) may read and
// write it at any time.
template <bool initial>
class EngineFlag {
 public:
  constexpr EngineFlag() = default;
  EngineFlag(const EngineFlag&) = delete;
  EngineFlag& operator=(const EngineFlag&) = delete;

  EngineFlag& operator=(bool value) {
    store(value);
    return *this;
  }
  operator bool() const { return load(); }
  bool load() const { return slot_.get().load(); }
  void store(bool value) const { slot_.get().store(value); }
  std::shared_ptr<std::atomic<bool>> shared() const { return slot_.shared(); }

 private:
  struct Value : std::atomic<bool> {
    Value() : std::atomic<bool>(initial) {}
  };
  EngineLocal<Value> slot_;
};

}  // namespace engine
