// One frame, in this fixed order:
//   advance clocks -> Input hooks (pointer events, clicks) -> Start of new components -> Update (tree
//   order) -> due tasks (start order) -> tweens (scaled, then real-time) -> LateUpdate -> deferred
//   destroys -> background scene loads -> Audio hooks (commit) -> Render hooks -> preference writes
//   settle (the frame waits a few ms at most for them to reach the disk).
// Components added during a phase join from the next frame on.
//
// While the application is suspended (its screen covered by another's, as a full-screen
// advertisement covers a phone's game), a frame only advances real time and runs the hooks that keep
// running then (the services, audio, drawing): no Start, Update, task, tween or LateUpdate runs, and
// game time and the frame count stand still.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Time.h"

namespace engine {

class Engine;
class Component;

enum class FramePhase { Input, Audio, Render };

class FrameLoop {
 public:
  explicit FrameLoop(Engine& engine) : engine_(engine) {}

  // Adds a per-frame hook of a subsystem (event system, mixer, renderer), identified by owner;
  // `while_suspended` keeps it running while the application is suspended.
  void AddHook(FramePhase phase, const void* owner, std::function<void()> hook, bool while_suspended = false);
  void RemoveHooks(const void* owner);

  // Steps one frame of `real_delta` seconds of real time (scaled by the time scale for game time).
  void Step(double real_delta);

 private:
  struct Hook {
    FramePhase phase;
    const void* owner;
    std::function<void()> fn;
    bool while_suspended;
  };
  void RunHooks(FramePhase phase, bool suspended = false);
  void StepSuspended(double real_delta);
  void RunStarts();
  void RefreshUpdateList();

  Engine& engine_;
  FrameClock clock_;
  std::vector<Hook> hooks_;
  std::vector<Component*> update_list_;
  uint64_t update_list_version_ = ~0ull;
};

}  // namespace engine
