// The thread a simulated ad network does its work on: loads, timers and the events it raises. Its
// clock is the engine's real-time clock, handed over by the frame loop once a frame, so a simulated
// run is deterministic: each frame the network first finishes everything due by then, and what it
// hands to the frame loop runs right after, on the frame loop. Work of the network's own thread
// (its events for the formats that raise them there) runs on that thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace services {

class AdNetworkThread {
 public:
  AdNetworkThread();
  // Stops the thread.
  ~AdNetworkThread();
  AdNetworkThread(const AdNetworkThread&) = delete;
  AdNetworkThread& operator=(const AdNetworkThread&) = delete;

  // Any thread: runs `job` on the network's thread once its clock reaches now + `delay_seconds`.
  // Jobs due at the same moment run in the order they were posted.
  void Post(double delay_seconds, std::function<void()> job);
  // Any thread: runs `fn` on the frame loop at the end of the next Tick.
  void ToFrame(std::function<void()> fn);

  // Frame loop, once a frame: sets the clock to `now` (seconds, never backwards), waits until every
  // job due by then has run, then runs what was handed to the frame loop, in order.
  void Tick(double now);
  // Ends the thread: jobs not yet run never run, nor do frame hand-overs. Harmless twice.
  void Stop();

  // Whether the caller runs on the network's thread.
  bool OnNetworkThread() const { return std::this_thread::get_id() == thread_id_; }

 private:
  struct Job {
    double due;
    uint64_t order;
    std::function<void()> fn;
    bool operator>(const Job& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  bool HasDueLocked() const { return !jobs_.empty() && jobs_.top().due <= clock_; }
  void Run();

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable work_cv_, done_cv_;
  std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;
  std::vector<std::function<void()>> to_frame_;
  double clock_ = 0;
  uint64_t next_order_ = 0;
  bool running_job_ = false;
  bool stopped_ = false;
  std::thread thread_;
  std::thread::id thread_id_;
};

}  // namespace services
