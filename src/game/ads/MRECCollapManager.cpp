// The overlay's two tasks: the show task ends the overlay, the reload task brings it back.
#include "game/ads/MRECCollapManager.h"

#include "engine/core/Node.h"
#include "game/ads/AdsManager.h"
#include "game/ads/RemoteConfigControl.h"

namespace GamePortrait {

void MRECCollapManager::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_mrecView", _mrecView);
  visitor.Field("_btnClose", _btnClose);
  // The visitor cannot edit a running task, so it is given only whether each one is running.
  visitor.ReadOnly("_showCollapTask", [this] { return engine::Json(_showCollapTask.IsRunning()); });
  visitor.ReadOnly("_reloadCollapTask", [this] { return engine::Json(_reloadCollapTask.IsRunning()); });
}

void MRECCollapManager::Start() {
  // Without a close button the overlay still ends through ShowTask.
  if (_btnClose) _btnClose->on_click.AddListener([this] { HideCollap(); });
}

// ReloadTask comes back through here, so the switch and durations are read afresh on each round.
// If the overlay is switched off by then, the early return starts no new wait and the cycle ends
// with the banner.
void MRECCollapManager::ShowCollap() {
  AdsManager* facade = AdsManager::instance.get();
  const RemoteConfigControl& remote = RemoteConfigControl::Values();
  if ((facade && facade->isDebug) || !remote.mrec_collap_on_off) {
    if (facade) facade->ShowBanner();
    return;
  }
  if (_mrecView) _mrecView->SetActive(true);
  if (facade) {
    facade->HideBanner();
    facade->ShowMRECsBottom();
  }
  // An earlier show wait still running would close the reopened overlay too soon.
  StopTask(_showCollapTask);
  _showCollapTask = StartTask(ShowTask(remote.time_show_collap));
  // HideCollap restarts this wait. With 5 s to show and 25 s to reload, the overlay opens at 0,
  // closes at 5 and returns at 30, not 25.
  RestartReloadTask();
}

void MRECCollapManager::HideCollap() {
  if (_mrecView) _mrecView->SetActive(false);
  if (AdsManager* facade = AdsManager::instance.get()) {
    facade->HideMRECs();
    facade->ShowBanner();
  }
  RestartReloadTask();
}

void MRECCollapManager::HideAndStopCollap() {
  if (_mrecView) _mrecView->SetActive(false);
  if (AdsManager* facade = AdsManager::instance.get()) facade->HideBanner();
  // Both waits have to go: the reload wait would reopen the overlay, and the show wait would bring
  // the banner back through HideCollap.
  StopTask(_reloadCollapTask);
  StopTask(_showCollapTask);
}

void MRECCollapManager::RestartReloadTask() {
  StopTask(_reloadCollapTask);
  _reloadCollapTask = StartTask(ReloadTask(RemoteConfigControl::Values().time_reload_collap));
}

engine::Task MRECCollapManager::ShowTask(double seconds) {
  co_await engine::Wait(seconds);
  HideCollap();
}

engine::Task MRECCollapManager::ReloadTask(double seconds) {
  co_await engine::Wait(seconds);
  ShowCollap();
}

}  // namespace GamePortrait
