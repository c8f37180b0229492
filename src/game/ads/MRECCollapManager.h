// The bottom of the theme selection screen and of the stage alternates between the banner and, for a
// few seconds every half minute, an MREC inside an overlay of the game's own with a close button.
// The durations are remote values read when each wait starts ("time_show_collap", "time_reload_collap",
// switched by "mrec_collap_on_off"); the waits are game time. Popups that need the bottom area stop
// the cycle while they are open (HideAndStopCollap) and start it again when they close (ShowCollap).
// Frame-loop thread only.
#pragma once

#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "framework/MonoSingleton.h"

namespace GamePortrait {

class MRECCollapManager : public MonoSingleton<MRECCollapManager> {
  MIXSTAGE_COMPONENT(MRECCollapManager, "GamePortrait.MRECCollapManager")
 public:
  // The overlay's own node (frame and close button around the MREC), active while the overlay is up.
  engine::Handle<engine::Node> _mrecView;
  engine::Handle<engine::Button> _btnClose;

  // Starts (or restarts) the cycle with the overlay up; with the overlay switched off or in test
  // mode only the banner shows.
  void ShowCollap();
  // Ends the overlay now, shows the banner and schedules the overlay's return.
  void HideCollap();
  // Hides the overlay and the banner and stops the cycle.
  void HideAndStopCollap();

  const engine::TaskHandle& ShowCollapTask() const { return _showCollapTask; }
  const engine::TaskHandle& ReloadCollapTask() const { return _reloadCollapTask; }

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Start() override;

 private:
  void RestartReloadTask();
  engine::Task ShowTask(double seconds);
  engine::Task ReloadTask(double seconds);

  engine::TaskHandle _showCollapTask;
  engine::TaskHandle _reloadCollapTask;
};

}  // namespace GamePortrait
