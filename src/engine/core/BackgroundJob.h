// Work that runs off the frame loop's thread (reading and checking files for a scene), reporting how
// far it has come so a loading screen can show it. The frame loop only polls it.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace engine {

class BackgroundJob {
 public:
  // Starts `work` on a thread of its own at once; the work reports its progress through Report.
  explicit BackgroundJob(std::function<void(BackgroundJob&)> work);
  // Waits for the work: a job is never abandoned half done.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // The share of the work done, 0 to 1 (clamped); any thread.
  void Report(float fraction);
  float fraction() const { return fraction_.load(); }
  // The work has returned (its results may be read after Wait).
  bool done() const { return done_.load(); }
  // Blocks until the work has returned; the work's writes are then visible to the caller. An error
  // the work let escape is raised here, once.
  void Wait();

 private:
  std::atomic<float> fraction_{0};
  std::atomic<bool> done_{false};
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace engine
