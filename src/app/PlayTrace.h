// The desktop program's trace (--trace FILE), for what watches a run on the real clock from outside
// (the window tests, the whole-program benchmarks): log lines, the active scene when it changes
// ("scene"), screens and popups starting and stopping to show, the stage's loop, passes and drags, the
// services' records, preference writes, pauses and the quit, in the simulator's record shapes. What a frame wrote is on disk when the frame ends, so
// the file can be read while the program runs. Frame-loop thread only.
#pragma once

#include <string>

#include "app/SimViewWatch.h"

namespace engine {
class Engine;
}

namespace mixstage {

class Trace;

class PlayTrace {
 public:
  // Records into `trace` (open) from now on; detaches when destroyed, which must be before the engine goes.
  PlayTrace(engine::Engine& engine, Trace& trace);
  ~PlayTrace();
  PlayTrace(const PlayTrace&) = delete;
  PlayTrace& operator=(const PlayTrace&) = delete;

  // Call after every frame: writes the scene and the views that changed and pushes the frame's records
  // to the file.
  void AfterFrame();

 private:
  engine::Engine& engine_;
  Trace& trace_;
  ViewWatch views_;
  std::string scene_;
  int log_sink_ = 0;
};

}  // namespace mixstage
