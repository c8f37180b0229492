// Views that behave as their base and have no members of their own; TabBase and the layer names.
#pragma once

#include "engine/ui/CanvasGroup.h"
#include "game/ui/UIBase.h"

class HomeScreen : public ScreenBase {
  MIXSTAGE_COMPONENT(HomeScreen, "HomeScreen")
};

class InGameScreen : public ScreenBase {
  MIXSTAGE_COMPONENT(InGameScreen, "InGameScreen")
};

class LosePopup : public PopupBase {
  MIXSTAGE_COMPONENT(LosePopup, "LosePopup")
};

class WinPopup : public PopupBase {
  MIXSTAGE_COMPONENT(WinPopup, "WinPopup")
};

// A tab inside a view, shown and hidden through its own canvas group; not managed by UIManager.
class TabBase : public engine::Component {
  MIXSTAGE_COMPONENT(TabBase, "TabBase")
 public:
  engine::Handle<engine::CanvasGroup> groupTab;
  virtual void OnInit() {}
  virtual void OnShowTab();
  virtual void OnHideTab();
  void Fields(engine::FieldVisitor& v) override { v.Field("groupTab", groupTab); }
};

// The engine's drawing-layer names.
struct Define {
  struct Layer {
    static constexpr const char* DEFAULT = "Default";
    static constexpr const char* UI = "UI";
  };
};
