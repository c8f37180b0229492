/*
 * Keeps screens and popups in two maps keyed by class name and serves lookups from them. OnInit
 * fills the maps from the designer's arrays, initialises the views and shows the first screen. A
 * later lookup that misses goes from GetView to CreateView, which instantiates a template,
 * initialises the view and registers it, so the next lookup finds it. ShowOrHide then drives the
 * view that was found.
 */
#include "game/ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Resources.h"
#include "game/ui/ThumbSelectScreen.h"

namespace {
constexpr EUILayer kLayers[] = {EUILayer::Screen, EUILayer::Popup, EUILayer::AlwaysOnTop};
}

void UIManager::OnInit() {
  // A layer-root list of any other length leaves the map empty: views then go under this node.
  if (_layerRectTransforms.size() == std::size(kLayers))
    for (size_t i = 0; i < std::size(kLayers); ++i) _layerRectTfDictCached[kLayers[i]] = _layerRectTransforms[i];

  // The screens are registered before the first OnInit below, so one that looks up another placed
  // screen finds it instead of creating a copy.
  for (auto& screen : _arrScreens) {
    if (!screen) continue;
    std::string key = screen->GetName();
    if (_dicScreens.count(key)) engine::Log::Error("Invalid screen name " + key + " " + screen->node()->name());
    else _dicScreens[key] = screen;
  }
  // A screen refused above for a duplicate name is initialised too, and the base OnInit hides it.
  for (auto& screen : _arrScreens)
    if (screen) screen->OnInit(this);
  for (auto& popup : _arrPopups)
    if (popup && !_dicPopups.count(popup->GetName())) _dicPopups[popup->GetName()] = popup;
  for (auto& popup : _arrPopups)
    if (popup) popup->OnInit(this);
  ShowScreen<ThumbSelectScreen>();
}

void UIManager::OnRelease() {
  for (auto& screen : _arrScreens)
    if (screen) screen->OnRelease();
}

// An entry in the map is returned as it stands, even if its view is gone; only a missing key
// reaches CreateView.
UIBase* UIManager::GetView(const std::string& key, bool popup) {
  if (popup) {
    if (auto it = _dicPopups.find(key); it != _dicPopups.end()) return it->second.get();
  } else {
    if (auto it = _dicScreens.find(key); it != _dicScreens.end()) return it->second.get();
  }
  return CreateView(key, popup);
}

UIBase* UIManager::CreateView(const std::string& key, bool popup) {
  const std::string error_prefix = popup ? "Error get popup : " : "Error : ";
  // With the default root, the key "TutorialPopup" gives "Prefabs/TutorialPopup".
  const std::string path = _uiRootPath + key;
  engine::Node* tpl = engine().resources().LoadTemplate(path);
  if (!tpl) {
    engine::Log::Error(error_prefix + "there is no view template at " + path);
    return nullptr;
  }
  // Checked on the template, so a wrong one fails before anything is added to the scene.
  UIBase* tpl_view = popup ? static_cast<UIBase*>(tpl->GetComponent<PopupBase>())
                           : static_cast<UIBase*>(tpl->GetComponent<ScreenBase>());
  if (!tpl_view) {
    engine::Log::Error(path + ": the view template was not found in the resource folder");
    return nullptr;
  }
  engine::Node* parent = node();
  if (auto it = _layerRectTfDictCached.find(tpl_view->GetLayer()); it != _layerRectTfDictCached.end() && it->second)
    parent = it->second->node();

  engine::Node* copy = engine::Instantiate(*tpl, parent);
  copy->SetPosition({0, 0, 0});
  copy->local_euler = {};
  UIBase* view = popup ? static_cast<UIBase*>(copy->GetComponent<PopupBase>())
                       : static_cast<UIBase*>(copy->GetComponent<ScreenBase>());
  view->OnInit(this);
  // Makes the view fill its parent, centred; a view without a RectTransform keeps the zero
  // position set above.
  if (auto* rect = copy->GetComponent<engine::RectTransform>()) {
    rect->Stretch();
    rect->pivot = {0.5f, 0.5f};
    rect->anchored_position = {};
  }
  copy->local_position.z = 0;

  bool taken = popup ? _dicPopups.count(key) > 0 : _dicScreens.count(key) > 0;
  if (taken) {
    engine::Log::Error(std::string(popup ? "Invalid popup name " : "Invalid screen name ") + key + " " + copy->name());
    engine::Destroy(copy);
    return view;
  }
  if (popup) _dicPopups[key] = static_cast<PopupBase*>(view);
  else _dicScreens[key] = static_cast<ScreenBase*>(view);
  return view;
}

UIBase* UIManager::ShowOrHide(UIBase* view, std::string_view name, bool popup, bool show) {
  // The view is null when CreateView failed or when the registered view is not of the class asked
  // for.
  if (!view || !view->IsAlive()) {
    engine::Log::Error(std::string(popup ? "Invalid popup " : "Invalid screen ") + std::string(name));
    return nullptr;
  }
  if (show) view->OnShow();
  else view->OnHide();
  return view;
}

std::vector<UIBase*> UIManager::Views() const {
  std::vector<UIBase*> out;
  for (auto& [name, screen] : _dicScreens)
    if (screen) out.push_back(screen.get());
  for (auto& [name, popup] : _dicPopups)
    if (popup) out.push_back(popup.get());
  return out;
}

// The maps are not visited, since OnInit builds them from these fields.
void UIManager::Fields(engine::FieldVisitor& v) {
  v.Field("_arrScreens", _arrScreens);
  v.Field("_arrPopups", _arrPopups);
  v.Field("_layerRectTransforms", _layerRectTransforms);
  v.Field("_uiRootPath", _uiRootPath);
}
