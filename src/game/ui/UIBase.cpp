/*
 * Keeps a view's showing flag and its canvas group in step, and turns Escape into a tap on a
 * popup's close button. OnInit must come first, since it fetches the canvas group that OnShow and
 * OnHide use.
 */
#include "game/ui/UIBase.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/ui/FrameWorkUtility.h"
#include "game/ui/KeyTouch.h"
#include "game/ui/UIManager.h"

void UIBase::OnInit(UIManager* uiManager) {
  _canvasGroup = node()->GetComponent<engine::CanvasGroup>();
  _uiManager = uiManager;
  // Done directly rather than through OnHide, which is virtual: a derived view's own hiding work
  // would run during initialisation.
  FrameWorkUtility::SetActive(_canvasGroup.get(), false);
  _isShowing = false;
}

void UIBase::OnShow() {
  FrameWorkUtility::SetActive(_canvasGroup.get(), true);
  _isShowing = true;
}

void UIBase::OnHide() {
  FrameWorkUtility::SetActive(_canvasGroup.get(), false);
  _isShowing = false;
}

void UIBase::Fields(engine::FieldVisitor& v) {
  v.Field("_isShowing", _isShowing);
  v.Field("_canvasGroup", _canvasGroup);
  v.Field("_uiManager", _uiManager);
  v.Field("_uiLayer", _uiLayer);
}

bool PopupBase::OnKey(const engine::KeyEvent& key, engine::EventSystem& events) {
  if (key.key != engine::Key::Escape || key.repeat || !IsShowing()) return false;
  return KeyTouch::TapButton(events, CloseButton());
}
