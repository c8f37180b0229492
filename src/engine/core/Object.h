// Base of every scene object (nodes and components) and the handle that knows when its object is gone.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// An Object carries a life token. Destroying the object drops the token at once, so every Handle to
// it reads as gone from then on, even while the memory is still kept until the end of the frame.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // False once the object has been destroyed (immediately or at the end of the frame).
  bool IsAlive() const { return life_ != nullptr; }
  std::weak_ptr<char> Life() const { return life_; }

 protected:
  friend class Lifecycle;
  void MarkDestroyed() { life_.reset(); }

 private:
  std::shared_ptr<char> life_;
};

// A weak reference to an Object: reads as null once the object is destroyed; never dangles.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : ptr_(object) {
    if (object) life_ = object->Life();
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(other.get()) {}

  T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The address the handle was made from, alive or not; for identity only.
  T* address() const { return ptr_; }
  void reset() { *this = Handle(); }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

// A weak reference to an object known only by an interface it implements (a class that is no Object
// itself, such as what a part needs of its owner): reads as null once the object is destroyed.
template <class I>
class InterfaceHandle {
 public:
  InterfaceHandle() = default;
  InterfaceHandle(std::nullptr_t) {}
  // Null unless `target` is also an Object.
  InterfaceHandle(I* target) : object_(dynamic_cast<Object*>(target)), target_(object_.get() ? target : nullptr) {}

  I* get() const { return object_.get() ? target_ : nullptr; }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The object itself, for reflection and identity.
  Object* object() const { return object_.get(); }
  void reset() { *this = InterfaceHandle(); }

 private:
  Handle<Object> object_;
  I* target_ = nullptr;
};

}  // namespace engine
