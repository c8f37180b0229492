// Base of every behaviour attached to a node. The engine calls the lifecycle hooks:
//   Awake      once, when the component's node is first active in an activated scene
//   OnEnable   each time it becomes active and enabled (after Awake)
//   Start      once, just before its first Update
//   Update / LateUpdate   every frame while active and enabled, in tree order
//   OnDisable  each time it stops being active and enabled (deactivation also stops its tasks)
//   OnDestroy  when destroyed, if it had been awoken
//   OnPause(paused) / OnQuit   application notifications, to active components
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class Node;
class Engine;
class Lifecycle;

class Component : public Object {
 public:
  ~Component() override = default;

  Node* node() const { return node_; }
  bool enabled() const { return enabled_; }
  // Enables or disables the component; OnEnable / OnDisable follow when its node is active.
  void SetEnabled(bool on);
  // True between OnEnable and OnDisable.
  bool IsActiveAndEnabled() const { return enabled_state_; }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  // The design name of the class ("Framework.AudioManager"); declared by MIXSTAGE_COMPONENT.
  virtual std::string_view TypeName() const = 0;
  // A new, unattached component of the same class with default field values.
  virtual std::unique_ptr<Component> CreateSame() const = 0;
  // Lists the designer fields; see FieldVisitor.
  virtual void Fields(FieldVisitor& visitor) {}

  // Starts a task owned by this component; it stops when the node is deactivated or destroyed.
  // On a component whose node is not active, logs an error and returns an empty handle.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle& handle);
  void StopAllTasks();

  template <class T>
  T* GetComponent() const;

  Engine& engine() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}

 private:
  friend class Node;
  friend class Lifecycle;
  friend class FrameLoop;
  friend class Engine;
  friend class Application;

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_state_ = false;
  bool start_queued_ = false;
  std::vector<TaskId> tasks_;
};

}  // namespace engine

// Declares a component class's design name and its factory. Put it first in the class body.
#define MIXSTAGE_COMPONENT(Class, FullName)                                                              \
 public:                                                                                                 \
  static constexpr std::string_view kTypeName = FullName;                                                \
  std::string_view TypeName() const override { return kTypeName; }                                       \
  std::unique_ptr<::engine::Component> CreateSame() const override { return std::make_unique<Class>(); } \
                                                                                                         \
 private:
