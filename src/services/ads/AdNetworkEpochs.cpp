// What both forms of a network's thread do alike, the threaded one (AdNetworkThread.cpp) and the
// browser's single-threaded one (web/AdNetworkThreadInline.cpp): an epoch's jobs, and which of the
// hand-overs a frame runs.
#include "services/ads/AdNetworkThread.h"

namespace services {

void AdNetworkThread::RunEpoch(std::vector<Pending> inbox, double horizon, std::function<void()> setup) {
  epoch_horizon_ = horizon;
  if (setup) setup();
  for (auto& p : inbox) jobs_.push({p.due, next_order_++, std::move(p.fn)});
  while (!jobs_.empty() && jobs_.top().due <= horizon + kTolerance && !stopping_) {
    Job job = jobs_.top();
    jobs_.pop();
    if (job.due > now_) now_ = job.due;
    job.fn();
  }
  // The thread's clock stands at the horizon between epochs: a job posted from a handler it runs later
  // (another thread's event raised on it) is due from there.
  if (horizon > now_) now_ = horizon;
}

void AdNetworkThread::RunHandedOver(std::vector<Handed> all, double now, bool hold_game) {
  std::vector<Handed> run;
  // What was handed over for a later moment waits, and so does everything after it; while the game
  // is held, its events wait and the network's own work goes on.
  bool later = false;
  for (auto& h : all) {
    later = later || h.at > now + kTolerance;
    const bool waits = later || (hold_game && h.delivery == Delivery::Game);
    (waits ? waiting_ : run).push_back(std::move(h));
  }
  for (auto& h : run) {
    if (stopping_) return;
    h.fn();
  }
}

}  // namespace services
