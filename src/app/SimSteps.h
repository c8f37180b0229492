// The simulator's script steps. Each kind of step is one entry of a table: its name, a validator that
// checks the argument before anything runs, and a runner that performs it on the live program.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {
class Engine;
}

namespace mixstage {

class Trace;

// The state of one simulator run that steps act on.
struct SimRun {
  enum class End { None, Quit, Kill, Failed };
  engine::Engine& engine;
  Trace& trace;
  End end = End::None;
  std::string failure;  // why the run failed, when end is Failed
  // Draws the current frame and writes it as a PNG at the path; empty without --shots.
  std::function<bool(const std::string& path)> snapshot;
  std::string shots_dir;
  // The name of a signal that asks the run to stop ("SIGTERM"), or ""; empty when none is watched.
  std::function<std::string()> stop_signal;
  // Runs after every simulated frame and every step (the trace's polled observers); may be empty.
  std::function<void()> observe;
  // What a step asked of the game while its frames were suspended (a full-screen advertisement up
  // in device mode): it runs after the first frame the game runs again, in order.
  std::vector<std::function<void()>> when_running;

  // For runners that find their step impossible on the live program (a node path that names no
  // node): the run stops without quit handling and the driver reports the step with `why`.
  void Fail(std::string why);

  // Steps one simulated frame; a quit the program asked for, or a stop signal, is honoured (orderly)
  // after it.
  void StepFrame();
  // A stop signal that arrived ends the run as a quit, with a "signal" trace line before it.
  void StopIfSignalled();
  // The orderly end: the quit notification, then the run stops.
  void Quit();
};

// A kind of step: {"name": argument}. The validator never touches the program; the runner does.
struct StepKind {
  std::string_view name;
  // Returns "" when the argument is usable, otherwise what is wrong with it.
  std::string (*validate)(const engine::Json& argument);
  void (*run)(SimRun& run, const engine::Json& argument);
};

// One step of a validated script.
struct ScriptStep {
  size_t index;          // position in the script, from 0
  const StepKind* kind;  // never null once validated
  engine::Json argument;
  std::string text;  // the step as written, for messages
};

// The step that sets preference keys; such steps lead a script and run before the program starts.
inline constexpr std::string_view kPrefsStep = "prefs";

// Whether the step runs before the program starts when it leads the script: "prefs", and the "ads"
// step that chooses the networks ({"ads": {"networks": "plain"}}), so the program starts with them.
bool IsLeadingStep(const ScriptStep& step);

// Every step the simulator knows, in the order they are documented.
const std::vector<StepKind>& StepKinds();
// The step kind of that name, or null.
const StepKind* FindStepKind(std::string_view name);

// Checks a whole script (a JSON array of one-member objects). Returns the steps, or "" steps and a
// message naming the first bad step ("step 2 {...}: ...") in `error`.
std::vector<ScriptStep> ValidateScript(const engine::Json& script, std::string& error);

// How many 1/60 s frames a wait of `seconds` steps: the first frame whose elapsed time reaches it.
long long WaitFrames(double seconds);

}  // namespace mixstage
