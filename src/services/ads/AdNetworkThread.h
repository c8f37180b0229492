// The thread a simulated ad network does its work on: loads, timers and the events it raises. It
// keeps simulated time: every job has the moment it is due, and runs on this thread with that moment
// as its "now", in order of those moments, whatever the wall clock says.
//
// The thread runs beside the frame loop, not in step with it. Once a frame, late in the frame (after
// the game's updates, tasks and late updates), the frame loop publishes an epoch: the jobs posted
// since, and a horizon (the expected time of the next frame). The thread runs every job due by the
// horizon while the frame loop goes on (rendering, the time between frames, the start of the next
// frame). At the start of the next frame the frame loop collects the epoch: it waits until the
// thread is done with it (usually long since), then runs on the frame loop what the thread handed
// over, in the order it was handed over.
//
// So the frames and the trace do not depend on the wall clock (each epoch's work is fixed by
// simulated time, and it reaches the frame loop at a fixed frame), yet the thread's work overlaps
// frame-loop work for real: the only happens-before edges between the two are the publish, the
// collect, and whatever the code running on each side synchronises itself. A handler on this thread
// that touches frame-loop state without a lock races with the frame loop's code after the publish,
// as it would on a device, and the thread sanitizer sees it. Between a publish and the next collect
// nothing here locks anything the thread locks: posts from the frame loop wait in their own list.
//
// Threads: Post, ToFrame, OnNetworkThread and Now on any thread; Publish, Collect, Settle and Stop on
// the frame loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace services {

class AdNetworkThread {
 public:
  // What the frame loop runs of what the thread hands over: an event the game listens to waits
  // while the game is suspended; the network's own bookkeeping (its views' countdowns) never waits.
  enum class Delivery { Network, Game };

  AdNetworkThread();
  // Stops the thread.
  ~AdNetworkThread();
  AdNetworkThread(const AdNetworkThread&) = delete;
  AdNetworkThread& operator=(const AdNetworkThread&) = delete;

  // Runs `job` on the thread `delay_seconds` after Now(). On the thread, it joins the running epoch
  // when due by its horizon; from anywhere else it waits for the next publish. Jobs due at the same
  // moment run in the order they reached the thread.
  void Post(double delay_seconds, std::function<void()> job);
  // Runs `fn` on the frame loop: from the thread, at the collect of the running epoch (or later, if
  // the frame comes before the moment it was handed over); from anywhere else, at the next collect.
  void ToFrame(std::function<void()> fn, Delivery delivery = Delivery::Network);

  // The simulated moment: on the thread, that of the job it runs; elsewhere, the frame loop's time as
  // of the last collect.
  double Now() const;

  // Frame loop, late in a frame: starts an epoch running everything due by `horizon` (seconds, never
  // before the last horizon); `setup` runs on the thread first (the network's settings for it).
  void Publish(double horizon, std::function<void()> setup = nullptr);
  // Frame loop, at the start of a frame at time `now`: waits for the epoch published last, then runs
  // what was handed over for moments up to `now`; with `hold_game`, events for the game wait.
  void Collect(double now, bool hold_game = false);
  // Frame loop: waits until the thread is done with the epoch published last (nothing is run).
  void Settle();
  // Ends the thread: jobs not yet run never run, nor do frame hand-overs. Harmless twice.
  void Stop();

  // Whether the caller runs on this thread.
  bool OnNetworkThread() const;

 private:
  struct Job {
    double due;
    uint64_t order;
    std::function<void()> fn;
    bool operator>(const Job& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  struct Handed {
    double at;
    Delivery delivery;
    std::function<void()> fn;
  };
  struct Pending {
    double due;
    std::function<void()> fn;
  };
  // A moment handed over counts as reached by a frame this close after it (clocks summed frame by frame
  // and a horizon computed ahead may differ in their last bits).
  static constexpr double kTolerance = 1e-6;

  void Run();
  void RunEpoch(std::vector<Pending> inbox, double horizon, std::function<void()> setup);
  // Runs, in order, what `all` (what waited first, then the new hand-overs) holds for `now`; the rest
  // waits in waiting_.
  void RunHandedOver(std::vector<Handed> all, double now, bool hold_game);
  void WaitForEpochLocked(std::unique_lock<std::mutex>& lock);

  // The frame loop's side: posts and hand-overs made since the last publish, and the frame time.
  mutable std::mutex post_mutex_;
  std::vector<Pending> posted_;
  std::vector<Handed> posted_to_frame_;
  double frame_now_ = 0;

  // The hand-over between the two sides.
  std::mutex epoch_mutex_;
  std::condition_variable epoch_cv_, done_cv_;
  uint64_t published_ = 0, done_ = 0;
  std::vector<Pending> inbox_;
  double horizon_ = 0;
  std::function<void()> setup_;
  std::vector<Handed> completed_;
  double next_due_ = 0;  // the earliest job the thread keeps for later epochs (infinity: none)
  bool stopped_ = false;
  std::atomic<bool> stopping_{false};

  // The thread's own state.
  std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;
  std::vector<Handed> outbox_;
  uint64_t next_order_ = 0;
  double now_ = 0;
  double epoch_horizon_ = 0;

  // Frame loop only: what was handed over for a moment later than the frame that collected it.
  std::vector<Handed> waiting_;
  double last_horizon_ = 0;

  std::thread thread_;
};

}  // namespace services
