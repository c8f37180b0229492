// The single-threaded form of a simulated ad network's thread, for the browser build (no threads
// there). The same epochs on the frame loop itself: a publish runs, there and then, every job due by
// its horizon in order of the moments they are due (each with that moment as "now"), and the next
// collect runs what they handed over, with the same waiting rules as the threaded form. While a job
// runs, the caller counts as being on the network's thread, so what a network raises "on its own
// thread" still reaches the frame loop through the hand-over.
#include <limits>
#include <utility>

#include "services/ads/AdNetworkThread.h"

namespace services {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// The network whose job runs now, if any.
const AdNetworkThread* t_running = nullptr;

}  // namespace

AdNetworkThread::AdNetworkThread() : next_due_(kNever) {}

AdNetworkThread::~AdNetworkThread() { Stop(); }

bool AdNetworkThread::OnNetworkThread() const { return t_running == this; }

double AdNetworkThread::Now() const { return OnNetworkThread() ? now_ : frame_now_; }

void AdNetworkThread::Post(double delay_seconds, std::function<void()> job) {
  const double delay = delay_seconds > 0 ? delay_seconds : 0;
  if (stopping_) return;
  if (OnNetworkThread()) {
    jobs_.push({now_ + delay, next_order_++, std::move(job)});
    return;
  }
  posted_.push_back({frame_now_ + delay, std::move(job)});
}

void AdNetworkThread::ToFrame(std::function<void()> fn, Delivery delivery) {
  if (OnNetworkThread()) {
    outbox_.push_back({now_, delivery, std::move(fn)});
    return;
  }
  if (!stopping_) posted_to_frame_.push_back({frame_now_, delivery, std::move(fn)});
}

void AdNetworkThread::Publish(double horizon, std::function<void()> setup) {
  if (stopped_) return;
  if (horizon < last_horizon_) horizon = last_horizon_;
  last_horizon_ = horizon;
  std::vector<Pending> posted = std::exchange(posted_, {});
  const AdNetworkThread* outer = std::exchange(t_running, this);
  RunEpoch(std::move(posted), horizon, std::move(setup));
  t_running = outer;
  for (auto& h : outbox_) completed_.push_back(std::move(h));
  outbox_.clear();
  next_due_ = jobs_.empty() ? kNever : jobs_.top().due;
}

void AdNetworkThread::Settle() {}

void AdNetworkThread::Collect(double now, bool hold_game) {
  if (stopped_) return;
  frame_now_ = now;
  // What waited first, in the order it was handed over.
  std::vector<Handed> all = std::exchange(waiting_, {});
  for (auto& h : completed_) all.push_back(std::move(h));
  completed_.clear();
  for (auto& h : posted_to_frame_) all.push_back(std::move(h));
  posted_to_frame_.clear();
  RunHandedOver(std::move(all), now, hold_game);
}

void AdNetworkThread::Stop() {
  stopped_ = true;
  stopping_ = true;
  posted_.clear();
  posted_to_frame_.clear();
  inbox_.clear();
  completed_.clear();
  waiting_.clear();
  while (!jobs_.empty()) jobs_.pop();
  outbox_.clear();
}

void AdNetworkThread::Run() {}

}  // namespace services
