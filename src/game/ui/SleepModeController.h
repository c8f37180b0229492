// The idle prompt of the theme selection screen: after a while with no touch it offers an
// interstitial ("60s_not_click") and starts waiting again; every press restarts the wait. The screen
// starts the tracking when shown and stops it when hidden, so the stage never triggers it.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

class SleepModeController : public engine::Component {
  MIXSTAGE_COMPONENT(SleepModeController, "SleepModeController")
 public:
  // Seconds of scaled time without a touch before the opportunity.
  float _waitingTimeUntilSleep = 60;
  engine::TaskHandle _sleepPanelTask;
  bool _isTracking = false;

  // The placement offered, whatever the waiting time is set to.
  static constexpr const char* kPlacement = "60s_not_click";

  void StartTracking();
  void StopTracking();

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RestartWait();
  engine::Task IEShowSleepPanel();

  // The input's press count last seen: a larger one means the finger went down since.
  uint64_t _pressesSeen = 0;
};
