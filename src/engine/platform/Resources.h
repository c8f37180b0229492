// Resources by path: node templates (instantiated with engine::Instantiate) and shared assets.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Node.h"

namespace engine {

class Resources {
 public:
  Resources();
  ~Resources();

  // Registers a template built on first load by `build` under a detached root node named after the
  // last part of the path. The template is never live: its components get no callbacks.
  void RegisterTemplate(std::string path, std::function<void(Node& root)> build);
  // Where templates that were not registered come from (the scene loader's template files): the
  // root of the template at `path`, owned by the loader, or null. Problems are the loader's to log.
  void SetTemplateLoader(std::function<Node*(std::string_view path)> loader) { template_loader_ = std::move(loader); }
  // The template's root, or null when no template has that path.
  Node* LoadTemplate(std::string_view path);

  // Shared read-only assets of any type.
  template <class T>
  void AddAsset(std::string path, std::shared_ptr<T> asset) {
    assets_[typeid(T)][std::move(path)] = std::move(asset);
  }
  // A loader called for paths of type T that were not added; its result is kept.
  template <class T>
  void SetLoader(std::function<std::shared_ptr<T>(std::string_view path)> loader) {
    loaders_[typeid(T)] = [loader](std::string_view p) -> std::shared_ptr<void> { return loader(p); };
  }
  // The asset, or null when neither added nor loadable.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadAny(path, typeid(T)));
  }
  // Calls `visit` with every asset of type T held now (added, or loaded and kept), in path order.
  template <class T>
  void ForEach(const std::function<void(const std::shared_ptr<T>&)>& visit) const {
    auto it = assets_.find(typeid(T));
    if (it == assets_.end()) return;
    for (const auto& [path, asset] : it->second)
      if (asset) visit(std::static_pointer_cast<T>(asset));
  }
  // Whether an asset of `type` is at `path` (added, or loaded now and kept).
  bool Has(std::string_view path, std::type_index type) { return LoadAny(path, type) != nullptr; }

 private:
  std::shared_ptr<void> LoadAny(std::string_view path, std::type_index type);

  struct TemplateEntry {
    std::function<void(Node&)> build;
    std::unique_ptr<Node> holder;
  };
  std::map<std::string, TemplateEntry, std::less<>> templates_;
  std::function<Node*(std::string_view)> template_loader_;
  // By type, then by path (looked up by a view of the path: the renderer asks every frame).
  std::map<std::type_index, std::map<std::string, std::shared_ptr<void>, std::less<>>> assets_;
  std::map<std::type_index, std::function<std::shared_ptr<void>(std::string_view)>> loaders_;
};

}  // namespace engine
