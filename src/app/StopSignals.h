// SIGINT and SIGTERM end a run the orderly way: the handler only notes the signal, and the frame loop
// sees it between frames and quits as the player would (the quit notification saves every record).
// A second signal of the same kind ends the process at once, as it would without us; so does the
// first when the run has not ended within the grace period (a read of a file on a hung disk never
// returns, and the frame loop never sees the signal).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace mixstage {

// How long a run has, after a stop signal, to end by itself.
inline constexpr double kStopGraceSeconds = 10;

// Installs the handlers while it lives and restores the previous ones after. One at a time.
class StopSignals {
 public:
  explicit StopSignals(double grace_seconds = kStopGraceSeconds);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that arrived (SIGINT or SIGTERM), or 0.
  int received() const;
  // "SIGINT" or "SIGTERM".
  static const char* Name(int signal);

 private:
  // Waits for a signal, then for the run to end; ends the process when the grace runs out first.
  void Watch();

  double grace_seconds_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool ending_ = false;  // the run is over: the destructor runs
  std::thread watchdog_;
};

}  // namespace mixstage
