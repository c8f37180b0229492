// Views: every screen and popup derives from UIBase. A view is shown and hidden through its canvas
// group only; hiding never deactivates it, so hidden views keep their per-frame work.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/KeyHandler.h"

namespace engine {
class Button;
}

class UIManager;

// A view's place in the drawing order; one layer root per member, in member order.
enum class EUILayer : int { Screen = 0, Popup = 1, AlwaysOnTop = 2 };

class UIBase : public engine::Component {
 public:
  // Takes the node's canvas group, remembers the manager and hides the view.
  virtual void OnInit(UIManager* uiManager);
  // Shows the canvas group and marks the view as showing.
  virtual void OnShow();
  // Hides the canvas group and marks the view as not showing.
  virtual void OnHide();
  virtual void OnRelease() {}
  virtual bool OnBack() { return false; }
  // The full name of the view's run-time class ("SettingsPopup"); the registry key.
  virtual std::string GetName() { return std::string(TypeName()); }
  virtual EUILayer GetLayer() { return _uiLayer; }

  engine::CanvasGroup* CanvasGroup() const { return _canvasGroup.get(); }
  UIManager* GetUIManager() const { return _uiManager.get(); }
  bool IsShowing() const { return _isShowing; }

  void Fields(engine::FieldVisitor& v) override;

 protected:
  bool _isShowing = false;
  engine::Handle<engine::CanvasGroup> _canvasGroup;
  engine::Handle<UIManager> _uiManager;
  EUILayer _uiLayer = EUILayer::Screen;
};

class ScreenBase : public UIBase {
 public:
  EUILayer GetLayer() override { return EUILayer::Screen; }
};

class PopupBase : public UIBase, public engine::KeyHandler {
 public:
  EUILayer GetLayer() override { return EUILayer::Popup; }
  // The button that closes the popup, if it has one; Escape presses it.
  virtual engine::Button* CloseButton() { return nullptr; }
  // Escape on a showing popup taps its close button as a finger would, when a touch there reaches it.
  bool OnKey(const engine::KeyEvent& key, engine::EventSystem& events) override;
};
