// The single-threaded form of a simulated ad network's thread, for the browser build (no threads
// there). Jobs wait in the same queue and run, in due order, on the frame loop inside Tick, before the
// hand-overs to the frame loop; while a job runs, the caller counts as being on the network's thread,
// so what a network raises "on its own thread" still goes through the frame loop's hand-over.
#include "services/ads/AdNetworkThread.h"

namespace services {

AdNetworkThread::AdNetworkThread() = default;

AdNetworkThread::~AdNetworkThread() { Stop(); }

void AdNetworkThread::Post(double delay_seconds, std::function<void()> job) {
  if (stopped_) return;
  jobs_.push({clock_ + (delay_seconds > 0 ? delay_seconds : 0), next_order_++, std::move(job)});
}

void AdNetworkThread::ToFrame(std::function<void()> fn) {
  if (!stopped_) to_frame_.push_back(std::move(fn));
}

void AdNetworkThread::Tick(double now) {
  if (stopped_ || running_job_) return;
  if (now > clock_) clock_ = now;
  // A job may post more work due by now; it runs in this Tick too, as the thread would run it.
  while (!stopped_ && HasDueLocked()) {
    Job job = jobs_.top();
    jobs_.pop();
    running_job_ = true;
    thread_id_ = std::this_thread::get_id();
    job.fn();
    thread_id_ = {};
    running_job_ = false;
  }
  if (stopped_) return;
  std::vector<std::function<void()>> handed;
  handed.swap(to_frame_);
  for (auto& fn : handed) fn();
}

void AdNetworkThread::Stop() {
  stopped_ = true;
  while (!jobs_.empty()) jobs_.pop();
  to_frame_.clear();
}

void AdNetworkThread::Run() {}

}  // namespace services
