// Per-engine hooks of the save system that a program sets up before any scene starts: an observer of
// every save-file write (the simulator's trace) and the wall clock that stamps new records.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/core/Event.h"

namespace engine {
class Engine;
}

// One save file that was just replaced.
struct SaveFileWrite {
  std::string path;
  std::span<const uint8_t> bytes;  // the content written; valid only during the event
};

class SaveSystemHooks {
 public:
  // Raised after each save file has been replaced on disk.
  engine::Event<const SaveFileWrite&> on_file_write;
  // The current moment; when empty, the system clock. A deterministic run sets a fixed one.
  std::function<std::chrono::system_clock::time_point()> clock;

  std::chrono::system_clock::time_point Now() const { return clock ? clock() : std::chrono::system_clock::now(); }

  // The hooks of an engine, made on first use and kept with the engine's shared assets.
  static SaveSystemHooks& Of(engine::Engine& engine);
};
