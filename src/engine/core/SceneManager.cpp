/*
 * Builds registered scenes, installs them in the loaded list and unloads them, either at once or
 * over several frames. Immediate and background loads share the same steps, Prepare, Build and
 * Install; background requests wait in pending_ until Advance moves them on. The keep scene is
 * held apart from the loaded list, so a replacing load leaves it alone.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"

namespace engine {

SceneManager::SceneManager(const Time& time) : time_(time) {}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, Builder builder) {
  for (auto& r : registry_)
    if (r.name == name) {
      // Swapping the builder in place keeps the scene's build index and its preparation.
      r.builder = std::move(builder);
      return;
    }
  registry_.push_back({std::move(name), std::move(builder), {}});
}

bool SceneManager::SetPreparation(std::string_view name, Preparation preparation) {
  for (auto& r : registry_)
    if (r.name == name) {
      r.preparation = std::move(preparation);
      return true;
    }
  return false;
}

std::shared_ptr<BackgroundJob> SceneManager::Prepare(std::string_view name) {
  int index = BuildIndexOf(name);
  // Null stands for an unknown name as well as a scene without preparation; callers take it as
  // nothing to wait for.
  if (index < 0 || !registry_[index].preparation) return nullptr;
  return registry_[index].preparation();
}

bool SceneManager::IsRegistered(std::string_view name) const { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < registry_.size(); ++i)
    if (registry_[i].name == name) return int(i);
  return -1;
}

std::string SceneManager::NameOf(int build_index) const {
  if (build_index < 0 || build_index >= int(registry_.size())) return "";
  return registry_[build_index].name;
}

Scene* SceneManager::CreateScene(std::string name) {
  auto scene = std::make_unique<Scene>(std::move(name), -1);
  return Install(std::move(scene), LoadMode::Alongside);
}

std::unique_ptr<Scene> SceneManager::Build(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) return nullptr;
  auto scene = std::make_unique<Scene>(std::string(name), index);
  registry_[index].builder(*scene);
  return scene;
}

Scene* SceneManager::Install(std::unique_ptr<Scene> scene, LoadMode mode) {
  // Each unload erases its scene from loaded_, so the loop takes the front anew every time.
  if (mode == LoadMode::Replace) {
    while (!loaded_.empty()) UnloadScene(loaded_.front().get());
  }
  Scene* raw = scene.get();
  // Listed, and made active where due, before Activate, so waking components can already find
  // their scene through the manager.
  loaded_.push_back(std::move(scene));
  if (mode == LoadMode::Replace || !active_) active_ = raw;
  raw->Activate();
  return raw;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadMode mode) {
  if (auto job = Prepare(name)) job->Wait();
  // Built before Install unloads anything, so an unknown name leaves the loaded scenes as they
  // were.
  auto scene = Build(name);
  if (!scene) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
    return nullptr;
  }
  return Install(std::move(scene), mode);
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
    return nullptr;
  }
  Pending p;
  p.op = std::make_shared<SceneOperation>();
  p.name = std::string(name);
  p.mode = mode;
  p.started_at = time_.time;
  // The preparation starts now, but the build waits for Advance.
  p.job = Prepare(name);
  pending_.push_back(std::move(p));
  return pending_.back().op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  if (!FindScene(name)) return nullptr;
  Pending p;
  p.op = std::make_shared<SceneOperation>();
  p.name = std::string(name);
  p.unload = true;
  pending_.push_back(std::move(p));
  return pending_.back().op;
}

void SceneManager::UnloadScene(Scene* scene) {
  auto it = std::find_if(loaded_.begin(), loaded_.end(), [scene](auto& s) { return s.get() == scene; });
  if (it == loaded_.end()) return;
  Engine& e = Engine::Current();
  DispatchScope dispatch(e);
  // Destroy every root (callbacks run), then the scene itself.
  Lifecycle::DestroyChildren(scene->holder_.get());
  // Callbacks run by DestroyChildren may have changed loaded_ and invalidated the iterator, so
  // look the scene up again.
  it = std::find_if(loaded_.begin(), loaded_.end(), [scene](auto& s) { return s.get() == scene; });
  std::unique_ptr<Scene> owned = std::move(*it);
  loaded_.erase(it);
  if (active_ == scene) active_ = loaded_.empty() ? nullptr : loaded_.front().get();
  // The Scene object itself goes when this returns; its node tree is handed to the engine, because
  // code further up the stack may still be running in those nodes.
  e.FreeAfterDispatch(std::move(owned->holder_));
}

Scene* SceneManager::FindScene(std::string_view name) const {
  for (auto& s : loaded_)
    if (s->name() == name) return s.get();
  if (keep_ && keep_->name() == name) return keep_.get();
  return nullptr;
}

Scene* SceneManager::FindSceneByIndex(int build_index) const {
  if (build_index < 0) return nullptr;
  for (auto& s : loaded_)
    if (s->build_index() == build_index) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  out.reserve(loaded_.size() + 1);
  for (auto& s : loaded_) out.push_back(s.get());
  if (keep_) out.push_back(keep_.get());
  return out;
}

bool SceneManager::MakeActive(Scene* scene) {
  for (auto& s : loaded_)
    if (s.get() == scene) {
      active_ = scene;
      return true;
    }
  return false;
}

Scene* SceneManager::keep_scene() {
  if (!keep_) {
    keep_ = std::make_unique<Scene>("Kept across loads", -1);
    // Set directly, so Activate on this scene returns early.
    keep_->activated_ = true;
  }
  return keep_.get();
}

void SceneManager::KeepAcrossLoads(Node* node) {
  if (!node || !node->IsAlive() || !node->scene()) return;
  Node* root = node;
  while (root->parent()) root = root->parent();
  Scene* keep = keep_scene();
  if (root->scene() == keep) return;
  auto owned = Lifecycle::Detach(root);
  if (!owned) return;
  // Stays live and active: only its scene changes, so no callbacks run.
  owned->parent_ = keep->holder_.get();
  keep->holder_->children_.push_back(std::move(owned));
  // root still points at the node: moving the unique_ptr passes on ownership without moving the
  // node.
  root->RefreshHierarchy();
}

void SceneManager::Advance() {
  if (pending_.empty()) return;
  // Operations started by completion callbacks run from the next frame.
  auto work = std::move(pending_);
  pending_.clear();
  std::vector<Pending> keep;
  for (auto& p : work) {
    if (p.unload) {
      if (Scene* s = FindScene(p.name)) UnloadScene(s);
      p.op->progress = 1;
      p.op->done = true;
      if (p.op->completed) p.op->completed();
      continue;
    }
    if (!p.built) {
      if (!LoadReady(p)) {
        keep.push_back(std::move(p));
        continue;
      }
      // Paced loads become ready on time alone, so the job may still be running here; the builder
      // needs its result.
      if (p.job) p.job->Wait();
      p.job.reset();
      p.built = Build(p.name);
      p.op->progress = 0.9f;
    }
    // A held load keeps its built scene in p.built, so later frames skip the build and only check
    // this flag.
    if (!p.op->activation_allowed) {
      keep.push_back(std::move(p));
      continue;
    }
    Install(std::move(p.built), p.mode);
    p.op->progress = 1;
    // Set before the callback runs, so it sees a finished operation.
    p.op->done = true;
    if (p.op->completed) p.op->completed();
  }
  // Callbacks may have queued new requests in pending_ during the loop; the unfinished ones are
  // added after them.
  for (auto& p : keep) pending_.push_back(std::move(p));
}

// Works out progress from the time share, lowered to the job's fraction when a job counts. With
// load_seconds 0.1, 0.05 seconds elapsed and a job at 0.2, the share is min(0.5, 0.2) = 0.2 and
// progress 0.18; without a job, or with paced loads, it is 0.45.
bool SceneManager::LoadReady(Pending& p) {
  const double elapsed = time_.time - p.started_at;
  const bool time_over = elapsed + kTimeTolerance >= load_seconds;
  double share = load_seconds > 0 ? std::min(1.0, elapsed / load_seconds) : 1.0;
  if (p.job && !paced_loads) {
    if (time_over && p.job->done()) return true;
    share = std::min(share, double(p.job->fraction()));
  } else if (time_over) {
    return true;
  }
  // When the time is up but the job is not done, the share can reach 1 and give 0.9, which Advance
  // sets only for a built scene; the cap keeps the two apart.
  p.op->progress = std::min(0.89f, float(0.9 * share));
  return false;
}

}  // namespace engine
