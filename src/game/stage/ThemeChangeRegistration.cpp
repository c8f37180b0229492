/*
 * Hooks a component's callback to the stage's theme event and brings it up to date in the same
 * call.
 */
#include "game/stage/ThemeChangeRegistration.h"

#include <string>

#include "engine/core/Log.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/UIManager.h"

void SubscribeToThemeChanges(engine::Component& owner, std::function<void(ThemeEnum)> apply) {
  ScreenInGame* stage = UIManager::Instance()->GetScreen<ScreenInGame>();
  if (!stage) {
    engine::Log::Error(std::string(owner.TypeName()) + ": there is no stage to follow; the theme art stays as it is.");
    return;
  }
  stage->OnThemeChange.Unsubscribe(&owner);
  // Passed without a move because the next line still calls it.
  stage->OnThemeChange.Subscribe(&owner, apply);
  apply(stage->CurrentTheme());
}
