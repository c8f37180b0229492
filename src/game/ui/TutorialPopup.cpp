/*
 * Swaps the advertisements and moves the panel as the tutorial opens and closes. Showing takes
 * effect at once, but the base hide waits for the pop-out to end, so IsShowing stays true during
 * the closing motion. A click on a close button counts only once the panel has settled.
 */
#include "game/ui/TutorialPopup.h"

#include "game/audio/AudioManager.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/AdCalls.h"
#include "game/ui/PopupMotion.h"
#include "game/ui/UIManager.h"

void TutorialPopup::Fields(engine::FieldVisitor& visitor) {
  PopupBase::Fields(visitor);
  visitor.Field("_closeButton", _closeButton);
  visitor.Field("_closeButton2", _closeButton2);
  visitor.Field("_panel", _panel);
  visitor.Field("_moveDuration", _moveDuration);
  visitor.Field("_tfPortraitPos", _tfPortraitPos);
  visitor.Field("_tfLandscapePos", _tfLandscapePos);
}

void TutorialPopup::OnInit(UIManager* uiManager) {
  PopupBase::OnInit(uiManager);
  for (auto* button : {_closeButton.get(), _closeButton2.get()})
    if (button) button->on_click.AddListener([this] { ClickClose(); });
}

void TutorialPopup::OnShow() {
  AdCalls::HideBanner();
  AdCalls::HideAndStopCollap();
  AdCalls::ShowMrecBottom();
  PopupMotion::MoveToAnchor(_panel.get(), _tfPortraitPos.get(), _tfLandscapePos.get());
  PopupBase::OnShow();
  PopupMotion::PopIn(_panel.get(), _moveDuration);
}

void TutorialPopup::ClickClose() {
  if (!PopupMotion::IsSettled(_panel.get())) return;
  Framework::AudioManager::Instance()->PlaySound(ESound::click, 1, 0, false, false, 0);
  OnHide();
  AdCalls::HideMrecs();
  if (auto* stage = UIManager::Instance()->GetScreen<ScreenInGame>()) stage->ShowNative(true);
}

void TutorialPopup::OnHide() {
  // The callback may run after the popup is gone, so it holds a handle rather than a bare pointer;
  // in that case neither the overlay cycle nor the base hide runs.
  engine::Handle<TutorialPopup> self(this);
  PopupMotion::PopOut(_panel.get(), _moveDuration, [self] {
    if (!self) return;
    AdCalls::ShowCollap();
    self->PopupBase::OnHide();
  });
}
