/*
 * Keeps a scene's roots as children of one hidden holder node, so adding, adopting and finding
 * roots are tree operations on that node. Activate applies the run's settings to the components,
 * then wakes the tree, and takes effect once.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"

namespace engine {

Scene::Scene(std::string name, int build_index)
    : name_(std::move(name)), build_index_(build_index), holder_(MakeTemplateHolder(name_)) {
  holder_->scene_ = this;
}

Scene::~Scene() = default;

Node* Scene::CreateRoot(std::string name) { return holder_->AddChild(std::move(name)); }

void Scene::AdoptRoots(Node& holder) { Lifecycle::AttachChildren(holder_.get(), &holder); }

Node* Scene::Find(std::string_view path) const { return holder_->Find(path); }

void Scene::Activate() {
  if (activated_) return;
  // Designer overrides of this run land before any component wakes.
  const Settings& settings = Engine::Current().settings();
  if (!settings.values().empty()) {
    std::vector<Handle<Component>> all;
    Lifecycle::Collect(holder_.get(), all);
    for (auto& h : all)
      for (auto& e : settings.ApplyTo(*h)) Log::Error("Setting not applied: " + e);
  }
  // Set before Sync, so a callback that calls Activate again returns at once.
  activated_ = true;
  Lifecycle::Sync(holder_.get());
}

}  // namespace engine
