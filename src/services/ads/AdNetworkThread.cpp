// The thread's epochs and the frame loop's publish and collect.
#include "services/ads/AdNetworkThread.h"

#include <limits>

namespace services {
namespace {

// Later than every finite horizon, so an empty job queue never looks due to Publish.
constexpr double kNever = std::numeric_limits<double>::infinity();

// The thread whose jobs run on the calling thread, if any.
thread_local const AdNetworkThread* t_running = nullptr;

}  // namespace

// Started in the body, once every member that Run touches has been initialised.
AdNetworkThread::AdNetworkThread() : next_due_(kNever) {
  thread_ = std::thread([this] { Run(); });
}

AdNetworkThread::~AdNetworkThread() { Stop(); }

bool AdNetworkThread::OnNetworkThread() const { return t_running == this; }

double AdNetworkThread::Now() const {
  // now_ is written only by this thread, so it needs no lock here; the frame loop's time does.
  if (OnNetworkThread()) return now_;
  std::lock_guard lock(post_mutex_);
  return frame_now_;
}

void AdNetworkThread::Post(double delay_seconds, std::function<void()> job) {
  const double delay = delay_seconds > 0 ? delay_seconds : 0;
  if (OnNetworkThread()) {
    // RunEpoch looks at the top of the queue again after each job, so one pushed here and due by
    // the horizon still runs in this epoch.
    if (!stopping_) jobs_.push({now_ + delay, next_order_++, std::move(job)});
    return;
  }
  std::lock_guard lock(post_mutex_);
  if (!stopping_) posted_.push_back({frame_now_ + delay, std::move(job)});
}

void AdNetworkThread::ToFrame(std::function<void()> fn, Delivery delivery) {
  if (OnNetworkThread()) {
    outbox_.push_back({now_, delivery, std::move(fn)});
    return;
  }
  std::lock_guard lock(post_mutex_);
  if (!stopping_) posted_to_frame_.push_back({frame_now_, delivery, std::move(fn)});
}

void AdNetworkThread::WaitForEpochLocked(std::unique_lock<std::mutex>& lock) {
  done_cv_.wait(lock, [this] { return stopped_ || done_ == published_; });
}

void AdNetworkThread::Publish(double horizon, std::function<void()> setup) {
  std::vector<Pending> posted;
  {
    // The lock is released before epoch_mutex_ is taken; the two are never held together, so their
    // order cannot deadlock.
    std::lock_guard lock(post_mutex_);
    posted.swap(posted_);
  }
  if (horizon < last_horizon_) horizon = last_horizon_;
  last_horizon_ = horizon;
  std::unique_lock lock(epoch_mutex_);
  if (stopped_) return;
  // Only one epoch is in flight at a time, which is why inbox_, horizon_ and setup_ can be
  // overwritten below.
  WaitForEpochLocked(lock);
  ++published_;
  // Nothing to do: the epoch is over before it began, and the thread is not woken.
  if (posted.empty() && !setup && next_due_ > horizon + kTolerance) {
    // With the next job due at 2.5 and a horizon of 2.0, the counts are made equal at once, so
    // Collect and Settle do not wait.
    done_ = published_;
    return;
  }
  inbox_ = std::move(posted);
  horizon_ = horizon;
  setup_ = std::move(setup);
  epoch_cv_.notify_one();
}

void AdNetworkThread::Settle() {
  std::unique_lock lock(epoch_mutex_);
  WaitForEpochLocked(lock);
}

void AdNetworkThread::Collect(double now, bool hold_game) {
  std::vector<Handed> handed;
  {
    std::unique_lock lock(epoch_mutex_);
    if (stopped_) return;
    WaitForEpochLocked(lock);
    handed.swap(completed_);
  }
  std::vector<Handed> from_frame;
  {
    std::lock_guard lock(post_mutex_);
    // Set before the hand-overs run, so delays posted by their handlers count from this frame.
    // What those handlers pass to ToFrame misses the swap below and comes with the next collect.
    frame_now_ = now;
    from_frame.swap(posted_to_frame_);
  }
  // What waited first, in the order it was handed over.
  std::vector<Handed> all = std::move(waiting_);
  // Emptied first because RunHandedOver fills it again with whatever still has to wait.
  waiting_.clear();
  for (auto& h : handed) all.push_back(std::move(h));
  for (auto& h : from_frame) all.push_back(std::move(h));
  RunHandedOver(std::move(all), now, hold_game);
}

void AdNetworkThread::Stop() {
  {
    std::lock_guard lock(epoch_mutex_);
    if (stopped_ && !thread_.joinable()) return;
    stopped_ = true;
    // Atomic because RunEpoch reads it without the lock: a running epoch ends after its current
    // job.
    stopping_ = true;
  }
  epoch_cv_.notify_all();
  done_cv_.notify_all();
  // A thread cannot join itself, so a call from one of its own jobs skips the join.
  if (thread_.joinable() && !OnNetworkThread()) thread_.join();
  {
    std::lock_guard lock(post_mutex_);
    posted_.clear();
    posted_to_frame_.clear();
  }
  // Cleared after the join, when the thread no longer uses its queue and outbox.
  std::lock_guard lock(epoch_mutex_);
  inbox_.clear();
  completed_.clear();
  waiting_.clear();
  while (!jobs_.empty()) jobs_.pop();
  outbox_.clear();
}

void AdNetworkThread::Run() {
  t_running = this;
  std::unique_lock lock(epoch_mutex_);
  while (true) {
    epoch_cv_.wait(lock, [this] { return stopped_ || published_ != done_; });
    if (stopped_) break;
    std::vector<Pending> inbox = std::move(inbox_);
    inbox_.clear();
    std::function<void()> setup = std::move(setup_);
    setup_ = nullptr;
    const double horizon = horizon_;
    const uint64_t epoch = published_;
    // Jobs run unlocked, so the frame loop can go on and is held up only if it waits for this
    // epoch.
    lock.unlock();
    RunEpoch(std::move(inbox), horizon, std::move(setup));
    lock.lock();
    // Appended rather than assigned: results of an earlier epoch not yet collected stay in front.
    for (auto& h : outbox_) completed_.push_back(std::move(h));
    outbox_.clear();
    next_due_ = jobs_.empty() ? kNever : jobs_.top().due;
    // Set after the results and next_due_, under the same lock, so whoever sees the epoch as done
    // also sees all it left behind.
    done_ = epoch;
    done_cv_.notify_all();
  }
  t_running = nullptr;
}

}  // namespace services
