/*
 * Builds and tears down an engine, tracks which one is current, and keeps the queues through which
 * scene objects start, die and give up their memory. Notifications and teardown make their engine
 * current and open a DispatchScope before walking the tree, so a handler may destroy objects whose
 * addresses the walk still holds. That memory waits in freed_after_dispatch_ until the outermost
 * scope closes.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {
// Every engine alive, oldest first: when the current one goes, the last made of the others is current.
std::vector<Engine*> g_engines;

// Compares addresses only, so it can be asked about an engine that is already gone.
bool Alive(const Engine* engine) { return std::find(g_engines.begin(), g_engines.end(), engine) != g_engines.end(); }

// Every active-and-enabled component of the loaded scenes, in scene and tree order.
std::vector<Handle<Component>> ActiveComponents(SceneManager& scenes) {
  // Handles, not pointers: a handler may destroy a component further down the list, and the
  // caller's get() then gives null.
  std::vector<Handle<Component>> all, active;
  for (Scene* s : scenes.LoadedScenes()) Lifecycle::Collect(s->holder(), all);
  for (auto& h : all)
    if (h && h->IsActiveAndEnabled()) active.push_back(h);
  return active;
}
}  // namespace

void Application::NotifyPause(bool paused) {
  Engine::CurrentScope current(engine_);
  DispatchScope scope(engine_);
  for (auto& h : ActiveComponents(engine_.scenes()))
    if (Component* c = h.get()) c->OnPause(paused);
  on_pause.Raise(paused);
}

void Application::NotifyQuit() {
  if (quitting_) return;
  // Set before the handlers run, so a handler that calls NotifyQuit again returns at once.
  quitting_ = true;
  Engine::CurrentScope current(engine_);
  DispatchScope scope(engine_);
  for (auto& h : ActiveComponents(engine_.scenes()))
    if (Component* c = h.get()) c->OnQuit();
  on_quit.Raise();
}

// Members are built in declaration order: time_ must stay ahead of those that take it, and config_
// ahead of paths_ and device_, as the parameter is moved from by then.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      tasks_(time_),
      tweens_(std::make_unique<TweenManager>(time_)),
      scenes_(std::make_unique<SceneManager>(time_)),
      loop_(*this),
      app_(*this),
      resources_(std::make_unique<Resources>()),
      paths_(std::make_unique<Paths>(config_.data_dir)),
      device_(std::make_unique<Device>(config_.device_id)),
      settings_(std::make_unique<Settings>()),
      clock_(std::make_unique<LocalClock>(time_)),
      classes_(std::make_unique<ComponentRegistry>()),
      locals_(std::make_unique<EngineLocals>()) {
  g_engines.push_back(this);
  current_ = this;
}

Engine::~Engine() {
  {
    // The teardown's handlers reach this engine's managers, whichever engine was current.
    CurrentScope current(*this);
    {
      // Closes before StopAll, so the destroyed objects are freed while tasks, resources and
      // locals still exist.
      DispatchScope scope(*this);
      for (Scene* s : scenes_->LoadedScenes()) {
        if (s == scenes_->keep_scene()) {
          Lifecycle::DestroyChildren(s->holder());
        } else {
          scenes_->UnloadScene(s);
        }
      }
    }
    tasks_.StopAll();
    freed_after_dispatch_.clear();
    resources_.reset();
    locals_->Clear();
  }
  std::erase(g_engines, this);
  // Needed when this engine was current before the teardown: the scope above then changed nothing.
  if (current_ == this) current_ = g_engines.empty() ? nullptr : g_engines.back();
}

void Engine::CurrentScope::Restore() {
  // The engine that was current may have gone meanwhile.
  if (!previous_ || Alive(previous_)) current_ = previous_;
  else current_ = g_engines.empty() ? nullptr : g_engines.back();
}

void EngineLocals::Clear() {
  while (!slots_.empty()) {
    // Popped before it is destroyed, because its destructor may call Slot and resize the vector.
    // If the destructor of slot 2 makes slot 2 anew, the next turn drops that too.
    std::shared_ptr<void> last = std::move(slots_.back());
    slots_.pop_back();
    last.reset();
  }
}

size_t EngineLocals::NextId() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1);
}

Prefs& Engine::prefs() {
  if (!prefs_) prefs_ = std::make_unique<Prefs>(paths_->persistent_data() / "prefs.sqlite");
  return *prefs_;
}

void Engine::SettleWrites() {
  if (prefs_) prefs_->Save();
}

void Engine::QueueDestroy(Object* object) { destroy_queue_.emplace_back(object); }

void Engine::QueueStart(Component* component) {
  if (component->start_queued_) return;
  component->start_queued_ = true;
  start_queue_.emplace_back(component);
}

std::vector<Handle<Component>> Engine::TakeStartQueue() {
  std::vector<Handle<Component>> out;
  // Leaves the member empty, so components queued while the caller works through this list wait
  // for the next take.
  out.swap(start_queue_);
  return out;
}

void Engine::FreeAfterDispatch(std::unique_ptr<Object> object) {
  freed_after_dispatch_.push_back(std::move(object));
  MarkStructureChanged();
  if (dispatch_depth_ == 0) freed_after_dispatch_.clear();
}

void Engine::LeaveDispatch() {
  if (--dispatch_depth_ == 0 && !freed_after_dispatch_.empty()) {
    // Destructors may hand over more; free until none is left.
    while (!freed_after_dispatch_.empty()) {
      // Moved out first: destructors that hand over more objects push onto the member, not onto
      // the vector being cleared.
      auto batch = std::move(freed_after_dispatch_);
      freed_after_dispatch_.clear();
      batch.clear();
    }
  }
}

void Engine::RunDeferredDestroys() {
  // Destroying may queue more objects, so batches are taken until none is left; a handle whose
  // object has already gone is skipped.
  while (!destroy_queue_.empty()) {
    auto batch = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (auto& h : batch)
      if (Object* o = h.get()) Lifecycle::DestroyNow(o);
  }
}

}  // namespace engine
