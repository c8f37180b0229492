// Registers the views of the home scene, initialises them once, hands them out by class and shows or
// hides them. It does no navigation: callers hide what should go away.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "framework/MonoSingleton.h"
#include "game/ui/UIBase.h"

class UIManager : public MonoSingleton<UIManager> {
  MIXSTAGE_COMPONENT(UIManager, "UIManager")
 public:
  // Registers and initialises the placed views (screens first, then popups), then shows the theme
  // selection screen; runs once, on creation.
  void OnInit();
  // OnRelease of each placed screen, in array order.
  void OnRelease();

  // The registered view of class T, created on demand from "Prefabs/" + its name when missing.
  template <class T>
  T* GetScreen() {
    return dynamic_cast<T*>(GetView(std::string(T::kTypeName), false));
  }
  template <class T>
  T* GetPopup() {
    return dynamic_cast<T*>(GetView(std::string(T::kTypeName), true));
  }
  // GetScreen / GetPopup, then OnShow or OnHide (whatever the view's state); an error when not found.
  template <class T>
  T* ShowScreen() {
    return static_cast<T*>(ShowOrHide(GetScreen<T>(), T::kTypeName, false, true));
  }
  template <class T>
  T* HideScreen() {
    return static_cast<T*>(ShowOrHide(GetScreen<T>(), T::kTypeName, false, false));
  }
  template <class T>
  T* ShowPopup() {
    return static_cast<T*>(ShowOrHide(GetPopup<T>(), T::kTypeName, true, true));
  }
  template <class T>
  T* HidePopup() {
    return static_cast<T*>(ShowOrHide(GetPopup<T>(), T::kTypeName, true, false));
  }

  // The registered views that are still alive: screens, then popups, each in name order.
  std::vector<UIBase*> Views() const;

  void Fields(engine::FieldVisitor& v) override;

  // Designer-set: the placed screens and popups, and one layer root per EUILayer member in order.
  std::vector<engine::Handle<ScreenBase>> _arrScreens;
  std::vector<engine::Handle<PopupBase>> _arrPopups;
  std::vector<engine::Handle<engine::RectTransform>> _layerRectTransforms;
  std::string _uiRootPath = "Prefabs/";

 protected:
  // Its own creation handler: it is not registered on creation and is found on first use.
  void Awake() override { OnInit(); }

 private:
  UIBase* GetView(const std::string& key, bool popup);
  UIBase* CreateView(const std::string& key, bool popup);
  UIBase* ShowOrHide(UIBase* view, std::string_view name, bool popup, bool show);

  std::map<std::string, engine::Handle<ScreenBase>> _dicScreens;
  std::map<std::string, engine::Handle<PopupBase>> _dicPopups;
  std::map<EUILayer, engine::Handle<engine::RectTransform>> _layerRectTfDictCached;
};
