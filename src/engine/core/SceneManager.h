// Loaded scenes, background loads with held-back activation, additive loads, unloads and the
// keep-across-loads scene. Scenes are made by registered builders, in registration (build) order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/BackgroundJob.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

enum class LoadMode { Replace, Alongside };

// A running load or unload. progress reaches exactly 0.9 when a loaded scene waits for activation,
// and 1 when done.
class SceneOperation {
 public:
  float progress = 0;
  bool done = false;
  bool activation_allowed = true;
  // Called once, on the frame the operation completes.
  std::function<void()> completed;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  // Starts the work a scene needs before it can be built (reading its content) on another thread.
  using Preparation = std::function<std::shared_ptr<BackgroundJob>()>;

  explicit SceneManager(const Time& time);
  ~SceneManager();

  // Registers a scene that can be loaded by name; its build index is the registration order.
  void Register(std::string name, Builder builder);
  // Gives a registered scene work to finish before each build: a background load starts it and
  // builds once it is done, LoadScene starts it and waits. False for an unknown name.
  bool SetPreparation(std::string_view name, Preparation preparation);
  bool IsRegistered(std::string_view name) const;
  int BuildIndexOf(std::string_view name) const;  // -1 if unknown
  std::string NameOf(int build_index) const;      // "" if unknown

  // Creates an empty, activated scene (for tests and programs without registered scenes).
  Scene* CreateScene(std::string name);
  // Loads a registered scene now: builds it, unloads the others (Replace) and activates it.
  Scene* LoadScene(std::string_view name, LoadMode mode = LoadMode::Replace);
  // Starts a load that completes over simulated frames (see load_seconds). Null for unknown names.
  std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name, LoadMode mode = LoadMode::Replace);
  // Unloads a loaded scene at the next advance. Null if the scene is not loaded.
  std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);
  // Unloads now: every component is disabled and destroyed.
  void UnloadScene(Scene* scene);

  Scene* FindScene(std::string_view name) const;
  Scene* FindSceneByIndex(int build_index) const;
  // Loaded (activated) scenes in load order, the keep-across-loads scene last.
  std::vector<Scene*> LoadedScenes() const;
  Scene* active_scene() const { return active_; }
  bool MakeActive(Scene* scene);
  // The scene that survives replacing loads ("Kept across loads").
  Scene* keep_scene();
  // Moves a root node (or the root of the node's tree) into the keep-across-loads scene.
  void KeepAcrossLoads(Node* node);

  // First component of class T on an active node of any loaded scene, in scene and tree order.
  template <class T>
  T* FindActiveComponent() const {
    for (Scene* s : LoadedScenes())
      if (auto* t = s->holder()->GetComponentInChildren<T>(false)) return t;
    return nullptr;
  }

  // The shortest background load, in scaled seconds. Without preparation progress rises linearly to
  // 0.9 over it. With preparation it follows the work (never ahead of the time share), and the load
  // builds once both are over; paced loads (the simulator's) follow the time alone and wait for the
  // work at its end, so a run's frames never depend on the machine's speed.
  double load_seconds = 0.1;
  bool paced_loads = false;

  // Advances background operations; called by the frame loop once a frame.
  void Advance();

 private:
  struct Registration {
    std::string name;
    Builder builder;
    Preparation preparation;
  };
  struct Pending {
    std::shared_ptr<SceneOperation> op;
    std::string name;
    LoadMode mode;
    bool unload = false;
    double started_at = 0;
    std::unique_ptr<Scene> built;        // built, waiting for activation
    std::shared_ptr<BackgroundJob> job;  // the scene's preparation, while it runs
  };
  std::unique_ptr<Scene> Build(std::string_view name);
  std::shared_ptr<BackgroundJob> Prepare(std::string_view name);
  // The progress of an unbuilt background load, below 0.9; whether it may be built now.
  bool LoadReady(Pending& p);
  Scene* Install(std::unique_ptr<Scene> scene, LoadMode mode);

  std::vector<Registration> registry_;
  std::vector<std::unique_ptr<Scene>> loaded_;
  std::unique_ptr<Scene> keep_;
  std::vector<Pending> pending_;
  Scene* active_ = nullptr;
  const Time& time_;
};

}  // namespace engine
