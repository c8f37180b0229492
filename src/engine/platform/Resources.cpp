// Template building and asset lookup by path.
#include "engine/platform/Resources.h"

namespace engine {

Resources::Resources() = default;
Resources::~Resources() = default;

void Resources::RegisterTemplate(std::string path, std::function<void(Node& root)> build) {
  templates_[std::move(path)] = TemplateEntry{std::move(build), nullptr};
}

Node* Resources::LoadTemplate(std::string_view path) {
  auto it = templates_.find(path);
  if (it == templates_.end()) return template_loader_ ? template_loader_(path) : nullptr;
  TemplateEntry& t = it->second;
  if (!t.holder) {
    t.holder = MakeTemplateHolder("Templates");
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    Node* root = t.holder->AddChild(std::string(name));
    t.build(*root);
  }
  return t.holder->child(0);
}

std::shared_ptr<void> Resources::LoadAny(std::string_view path, std::type_index type) {
  auto& of_type = assets_[type];
  if (auto it = of_type.find(path); it != of_type.end()) return it->second;
  auto loader = loaders_.find(type);
  if (loader == loaders_.end()) return nullptr;
  auto asset = loader->second(path);
  // The loader may have added assets; the map of this type stays where it is.
  if (asset) of_type[std::string(path)] = asset;
  return asset;
}

}  // namespace engine
