// The engine context: clocks, tasks, tweens, scenes, resources, the frame loop, the application's
// notifications, the platform services and the values reached by a static name (EngineLocal.h). One
// engine is current at a time: the one whose frame is running, else the last one made (the program's,
// or a test fixture's); scene objects reach it through Engine::Current(). Several engines may live in
// one process (tests), each with its own everything. Frame-loop thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace engine {

class TweenManager;
class Resources;
class Prefs;
class Device;
class Paths;
class Settings;
class LocalClock;
class ComponentRegistry;
class EngineLocals;

struct EngineConfig {
  std::string data_dir;   // persistent data folder; empty: the platform default
  std::string device_id;  // unique identifier override; empty: derived from the machine
};

// Application-level state and notifications.
class Application {
 public:
  explicit Application(Engine& engine) : engine_(engine) {}
  int target_frame_rate = 60;
  int sync_intervals = 1;
  // Several fingers at once; the desktop has one pointer, so only a touch back-end reads it.
  bool multi_touch_enabled = true;
  // The application's product name, as players know it (the title of its reminders).
  std::string product_name = "MixStage";
  // Calls OnPause(paused) on every active component, then raises on_pause.
  void NotifyPause(bool paused);
  // Calls OnQuit on every active component, then raises on_quit (once).
  void NotifyQuit();
  // Suspends the application's own frames (see FrameLoop) or lets them run again, from the next
  // frame on; whoever covers the application's screen (a full-screen advertisement on a device)
  // calls it.
  void Suspend(bool suspended) { suspend_next_ = suspended; }
  // Whether the current frame is a suspended one (between frames: the last one was).
  bool suspended() const { return suspended_; }
  // The frame loop, as a frame starts: the frame is suspended or not, as last asked.
  void StartFrame() { suspended_ = suspend_next_; }
  // Asks the program to end after this frame (the quit notification runs then).
  void Quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  bool quitting() const { return quitting_; }
  Event<bool> on_pause;
  Event<> on_quit;

 private:
  Engine& engine_;
  bool quit_requested_ = false;
  bool quitting_ = false;
  bool suspend_next_ = false;
  bool suspended_ = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current() { return *current_; }
  static Engine* TryCurrent() { return current_; }

  // Makes an engine the current one while it lives (its frame, or a call into it between frames when
  // another engine is current), then gives the current engine back.
  class CurrentScope {
   public:
    explicit CurrentScope(Engine& engine) : previous_(current_), changed_(current_ != &engine) {
      if (changed_) current_ = &engine;
    }
    // Nearly always a no-op: one engine, current already (a frame of the program's engine).
    ~CurrentScope() {
      if (changed_) Restore();
    }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    void Restore();
    Engine* previous_;
    bool changed_;
  };

  const EngineConfig& config() const { return config_; }
  Time& time() { return time_; }
  Scheduler& tasks() { return tasks_; }
  TweenManager& tweens() { return *tweens_; }
  SceneManager& scenes() { return *scenes_; }
  FrameLoop& loop() { return loop_; }
  Application& app() { return app_; }
  Input& input() { return input_; }
  Resources& resources() { return *resources_; }
  Paths& paths() { return *paths_; }
  Prefs& prefs();  // opened on first use, under the data folder
  // The end of a frame: this frame's preference writes reach the disk (a wait of a few ms at most).
  void SettleWrites();
  Device& device() { return *device_; }
  Settings& settings() { return *settings_; }
  // The device's local date and time.
  LocalClock& clock() { return *clock_; }
  // The component classes scene files may name; the program registers them before loading scenes.
  ComponentRegistry& classes() { return *classes_; }
  // The values of this engine that are reached by a static name; dropped after the scenes.
  EngineLocals& locals() { return *locals_; }

  // Steps one simulated frame of exactly 1/60 s.
  void StepSimFrame() { loop_.Step(kSimFrameSeconds); }
  void StepSimFrames(int n) {
    for (int i = 0; i < n; ++i) StepSimFrame();
  }

  // --- used by the scene tree; not for game code ---
  void QueueDestroy(Object* object);
  void QueueStart(Component* component);
  // Takes a destroyed object's memory: freed at once, or, while a phase walks the tree (which may
  // still hold its address), when the outermost walk ends.
  void FreeAfterDispatch(std::unique_ptr<Object> object);
  void MarkStructureChanged() { ++structure_version_; }
  uint64_t structure_version() const { return structure_version_; }
  // Entered and left by every phase that walks the tree (DispatchScope).
  void EnterDispatch() { ++dispatch_depth_; }
  void LeaveDispatch();
  void RunDeferredDestroys();
  std::vector<Handle<Component>> TakeStartQueue();

 private:
  EngineConfig config_;
  Time time_;
  Scheduler tasks_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<SceneManager> scenes_;
  FrameLoop loop_;
  Application app_;
  Input input_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Paths> paths_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<LocalClock> clock_;
  std::unique_ptr<ComponentRegistry> classes_;
  std::unique_ptr<EngineLocals> locals_;
  std::vector<Handle<Object>> destroy_queue_;
  std::vector<Handle<Component>> start_queue_;
  // Destroyed objects whose memory waits for the outermost walk of the tree to end.
  std::vector<std::unique_ptr<Object>> freed_after_dispatch_;
  uint64_t structure_version_ = 0;
  int dispatch_depth_ = 0;

  // The current engine; frame-loop thread only, as the engines themselves.
  static inline Engine* current_ = nullptr;
};

// Keeps destroyed objects' memory while a phase walks the tree.
class DispatchScope {
 public:
  explicit DispatchScope(Engine& e) : e_(e) { e_.EnterDispatch(); }
  ~DispatchScope() { e_.LeaveDispatch(); }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  Engine& e_;
};

}  // namespace engine
