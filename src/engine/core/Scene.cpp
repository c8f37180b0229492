#include "engine/core/Scene.h"

#include "engine/core/Lifecycle.h"

namespace engine {

Scene::Scene(std::string name, int build_index)
    : name_(std::move(name)), build_index_(build_index), holder_(MakeTemplateHolder(name_)) {
  holder_->scene_ = this;
}

Scene::~Scene() = default;

Node* Scene::CreateRoot(std::string name) { return holder_->AddChild(std::move(name)); }

Node* Scene::Find(std::string_view path) const { return holder_->Find(path); }

void Scene::Activate() {
  if (activated_) return;
  activated_ = true;
  Lifecycle::Sync(holder_.get());
}

}  // namespace engine
