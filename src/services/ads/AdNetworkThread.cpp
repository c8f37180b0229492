// The worker loop and the frame loop's once-a-frame hand-over.
#include "services/ads/AdNetworkThread.h"

namespace services {

AdNetworkThread::AdNetworkThread() {
  // Starting the thread in the body rather than the initialiser list means mutex_ and the queues
  // exist before Run touches them.
  thread_ = std::thread([this] { Run(); });
  thread_id_ = thread_.get_id();
}

AdNetworkThread::~AdNetworkThread() { Stop(); }

void AdNetworkThread::Post(double delay_seconds, std::function<void()> job) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  // With clock_ at 10.0, a delay of 3 is due at 13.0, and a delay of 0 or less at 10.0.
  jobs_.push({clock_ + (delay_seconds > 0 ? delay_seconds : 0), next_order_++, std::move(job)});
  // Nothing to wake: the worker looks again when the clock moves (in Tick), or after its current job.
}

void AdNetworkThread::ToFrame(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (!stopped_) to_frame_.push_back(std::move(fn));
}

void AdNetworkThread::Tick(double now) {
  std::vector<std::function<void()>> handed;
  {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (now > clock_) clock_ = now;
    // A running job has already left the queue, so running_job_ is checked too; otherwise the wait
    // could end early.
    if (HasDueLocked() || running_job_) {
      work_cv_.notify_one();
      done_cv_.wait(lock, [this] { return stopped_ || (!HasDueLocked() && !running_job_); });
    }
    handed.swap(to_frame_);
  }
  // These run unlocked, so they may call Post or ToFrame; what they hand over waits for the next
  // Tick.
  for (auto& fn : handed) fn();
}

void AdNetworkThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ && !thread_.joinable()) return;
    stopped_ = true;
  }
  work_cv_.notify_all();
  done_cv_.notify_all();
  if (thread_.joinable() && std::this_thread::get_id() != thread_id_) thread_.join();
  std::lock_guard lock(mutex_);
  while (!jobs_.empty()) jobs_.pop();
  to_frame_.clear();
}

void AdNetworkThread::Run() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (HasDueLocked()) {
      Job job = jobs_.top();
      jobs_.pop();
      running_job_ = true;
      // Unlocked so that the job can post more work; a job it posts without delay is still due
      // within the same Tick.
      lock.unlock();
      job.fn();
      lock.lock();
      running_job_ = false;
      continue;
    }
    done_cv_.notify_all();
    work_cv_.wait(lock, [this] { return stopped_ || HasDueLocked(); });
  }
}

}  // namespace services
