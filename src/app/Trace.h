// A run's trace (the simulator's, or the desktop program's with --trace): a JSON-lines file, one event
// a line, each stamped with the frame number and the scaled ("t") and real ("rt") clocks. Subsystems
// hand their events to Event(); frame-loop thread only.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/platform/Prefs.h"

namespace engine {
class Engine;
}

namespace mixstage {

// The trace file of one run. Closing (or destroying) it flushes.
class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Creates (or truncates) the file; false with a reason in `error` when it cannot be written.
  bool Open(const std::string& path, std::string& error);
  // Stamps events with this engine's clocks from now on; null stamps zeros.
  void set_clock(engine::Engine* engine) { engine_ = engine; }

  // Appends {"frame", "t", "rt", "type", ...members of `fields`}; `fields` must be an object or null.
  // A member named like one of the stamps goes in as "record_<name>". Ignored once the trace is closed.
  void Event(std::string_view type, const engine::Json& fields = nullptr);
  // Pushes everything written so far to the file.
  void Flush();
  // Flushes and closes; later events are dropped. False when any write failed.
  bool Close();
  // Whether events are being written.
  bool is_open() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  engine::Engine* engine_ = nullptr;
  bool failed_ = false;
};

// The name a "pref" record gives a preference write's kind ("int", "string", "delete", ...).
std::string_view PrefsWriteKindName(engine::PrefsWrite::Kind kind);

}  // namespace mixstage
