// SIGINT and SIGTERM end a run the orderly way: the handler only notes the signal, and the frame loop
// sees it between frames and quits as the player would (the quit notification saves every record).
// A second signal of the same kind ends the process at once, as it would without us.
#pragma once

namespace mixstage {

// Installs the handlers while it lives and restores the previous ones after. One at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that arrived (SIGINT or SIGTERM), or 0.
  int received() const;
  // "SIGINT" or "SIGTERM".
  static const char* Name(int signal);
};

}  // namespace mixstage
