/*
 * Fires the wired event of the first entry matching each theme the stage takes, after a short wait
 * on activation has let the changer subscribe.
 */
#include "game/stage/EventChanger.h"

#include "game/stage/ThemeChangeRegistration.h"

void EventChanger::OnEnable() { StartTask(IERegisterEvent()); }

engine::Task EventChanger::IERegisterEvent() {
  co_await engine::Wait(kThemeChangeRegisterDelay);
  SubscribeToThemeChanges(*this, [this](ThemeEnum theme) { UpdateImage(theme); });
}

void EventChanger::UpdateImage(ThemeEnum theme) {
  for (const EventChangerConfig& config : _config) {
    if (config.Theme != theme) continue;
    if (!config.Event.calls.empty()) config.Event.Invoke();
    return;
  }
}
