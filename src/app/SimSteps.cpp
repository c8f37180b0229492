// The step table of the simulator: validation of a script and what each step does.
#include "app/SimSteps.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "app/SimAdsStep.h"
#include "app/SimDump.h"
#include "app/SimStageStep.h"
#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/Device.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SaveForms.h"
#include "services/ServiceHub.h"

namespace mixstage {
namespace {

using engine::Json;

// A wait longer than a day of simulated time is a typo, not a test.
constexpr double kLongestWait = 86400;

bool IsFiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

std::string ValidateWait(const Json& a) {
  if (!IsFiniteNumber(a)) return "\"wait\" takes a number of seconds";
  double seconds = a.get<double>();
  if (seconds < 0) return "\"wait\" cannot be negative";
  if (seconds > kLongestWait) return "\"wait\" is longer than a day";
  return "";
}

void RunWait(SimRun& run, const Json& a) {
  for (long long n = WaitFrames(a.get<double>()); n > 0 && run.end == SimRun::End::None; --n) run.StepFrame();
}

// {"down" | "move" | "up": [x, y]} in window pixels.
std::string ValidatePointer(const Json& a) {
  if (!a.is_object() || a.size() != 1)
    return "\"pointer\" takes one of {\"down\": [x, y]}, {\"move\": ...}, {\"up\": ...}";
  const std::string& action = a.begin().key();
  if (action != "down" && action != "move" && action != "up")
    return "unknown pointer action \"" + engine::ClipForMessage(action) + "\" (down, move or up)";
  const Json& at = a.begin().value();
  if (!engine::FloatList(at, 2, 2)) return "pointer \"" + action + "\" takes a position [x, y] in window pixels";
  return "";
}

void RunPointer(SimRun& run, const Json& a) {
  const std::string& action = a.begin().key();
  const Json& at = a.begin().value();
  engine::PointerAction kind = action == "down"   ? engine::PointerAction::Down
                               : action == "move" ? engine::PointerAction::Move
                                                  : engine::PointerAction::Up;
  run.engine.input().Push({kind, engine::Vec2(at[0].get<float>(), at[1].get<float>())});
}

std::string ValidateNet(const Json& a) {
  if (a == "none" || a == "wifi" || a == "carrier") return "";
  return "\"net\" takes \"none\", \"wifi\" or \"carrier\"";
}

void RunNet(SimRun& run, const Json& a) {
  engine::Reachability r = a == "none"   ? engine::Reachability::NotReachable
                           : a == "wifi" ? engine::Reachability::ReachableViaLocalAreaNetwork
                                         : engine::Reachability::ReachableViaCarrierDataNetwork;
  run.engine.device().set_reachability_override(r);
}

std::string ValidateOrientation(const Json& a) {
  if (a == "portrait" || a == "landscape") return "";
  return "\"orientation\" takes \"portrait\" or \"landscape\"";
}

// Turning the device swaps the screen's sides, so the window's shape agrees with the orientation.
void RunOrientation(SimRun& run, const Json& a) {
  engine::Device& device = run.engine.device();
  int short_side = std::min(device.screen_width(), device.screen_height());
  int long_side = std::max(device.screen_width(), device.screen_height());
  if (a == "portrait") {
    device.set_orientation_override(engine::Orientation::Portrait);
    device.set_screen_size(short_side, long_side);
  } else {
    device.set_orientation_override(engine::Orientation::Landscape);
    device.set_screen_size(long_side, short_side);
  }
}

std::string ValidateClock(const Json& a) {
  if (a.is_string() && engine::ParseLocalTime(a.get<std::string>())) return "";
  return "\"clock\" takes a local date and time, \"YYYY-MM-DD HH:MM\" or \"YYYY-MM-DD HH:MM:SS\"";
}

// The device's local clock reads this from now on and advances with the run's real time.
void RunClock(SimRun& run, const Json& a) { run.engine.clock().Fix(*engine::ParseLocalTime(a.get<std::string>())); }

std::string ValidatePause(const Json& a) { return a.is_boolean() ? "" : "\"pause\" takes true or false"; }

void RunPause(SimRun& run, const Json& a) { run.engine.app().NotifyPause(a.get<bool>()); }

std::string ValidateTimeScale(const Json& a) {
  if (!IsFiniteNumber(a) || a.get<double>() < 0 || a.get<double>() > 100)
    return "\"time_scale\" takes a number from 0 to 100";
  return "";
}

// What a popup that freezes the game does: scaled time, its waits and tweens stand still at 0.
void RunTimeScale(SimRun& run, const Json& a) { run.engine.time().time_scale = a.get<double>(); }

std::string ValidateQuit(const Json& a) { return a == true ? "" : "\"quit\" takes true"; }

void RunQuit(SimRun& run, const Json&) { run.Quit(); }

std::string ValidateKill(const Json& a) { return a == true ? "" : "\"kill\" takes true"; }

// No quit or pause handling at all, as when the system kills the process.
void RunKill(SimRun& run, const Json&) { run.end = SimRun::End::Kill; }

// {"key": value, ...}: integers, decimals and texts are stored as they are, null deletes the key, and
// an object is stored as a saved record (the data manager's preference form: Base64 of its JSON).
std::string ValidatePrefs(const Json& a) {
  if (!a.is_object() || a.empty()) return "\"prefs\" takes {\"key\": value, ...}";
  for (auto& [key, value] : a.items()) {
    if (key.empty()) return "a preference key cannot be empty";
    const std::string where = "preference \"" + key + "\": ";
    if (value.is_number_integer()) {
      if (value.is_number_unsigned() ? value.get<uint64_t>() > uint64_t(INT32_MAX)
                                     : value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
        return where + "an integer must fit in 32 bits";
    } else if (value.is_number_float()) {
      if (!IsFiniteNumber(value)) return where + "a number must be finite";
    } else if (!value.is_string() && !value.is_null() && !value.is_object()) {
      return where + "a value is an integer, a number, a text, a record (object) or null (delete)";
    }
  }
  return "";
}

void RunPrefs(SimRun& run, const Json& a) {
  engine::Prefs& prefs = run.engine.prefs();
  for (auto& [key, value] : a.items()) {
    if (value.is_number_integer()) prefs.SetInt(key, value.get<int>());
    else if (value.is_number_float()) prefs.SetFloat(key, value.get<float>());
    else if (value.is_string()) prefs.SetString(key, value.get<std::string>());
    else if (value.is_null()) prefs.DeleteKey(key);
    else prefs.SetString(key, ToPreferenceForm(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
  }
}

// The node at a path in the first loaded scene that has one; null (and the run failed) when none has.
engine::Node* FindNode(SimRun& run, const std::string& path) {
  for (engine::Scene* s : run.engine.scenes().LoadedScenes())
    if (engine::Node* node = s->Find(path)) return node;
  run.Fail("no node at \"" + engine::ClipForMessage(path) + "\"");
  return nullptr;
}

// "label" dumps every loaded scene; {"name": label, "path": node path} dumps the one subtree.
std::string ValidateDump(const Json& a) {
  if (a.is_string()) return "";
  const char* usage = "\"dump\" takes a label (text) or {\"name\": label, \"path\": node path}";
  if (!a.is_object()) return usage;
  for (auto& [key, value] : a.items())
    if (key != "name" && key != "path") return "unknown dump member \"" + key + "\"";
  if (!a.contains("name") || !a["name"].is_string()) return usage;
  if (!a.contains("path") || !a["path"].is_string() || a["path"].get<std::string>().empty()) return usage;
  return "";
}

void RunDump(SimRun& run, const Json& a) {
  // What the networks' threads were doing is finished first: what their handlers set is in place.
  services::ServiceHub::Of(run.engine).SettleNetworks();
  if (a.is_string()) {
    run.trace.Event("dump", {{"label", a}, {"scenes", DumpScenes(run.engine)}});
    return;
  }
  const std::string path = a["path"].get<std::string>();
  engine::Node* node = FindNode(run, path);
  if (!node) return;
  run.trace.Event("dump", {{"label", a["name"]}, {"path", path}, {"node", DumpNode(*node)}});
}

// The window pixel a tap on the node lands on: the centre of its rect, or of its position on screen
// for a node outside the canvas. False (and the run failed) when there is no such node.
bool TapPoint(SimRun& run, const std::string& path, engine::Vec2& at) {
  engine::Node* node = FindNode(run, path);
  if (!node) return false;
  if (!node->active_in_hierarchy()) {
    run.Fail("the node \"" + path + "\" is not active");
    return false;
  }
  if (auto* rect = node->GetComponent<engine::RectTransform>()) {
    at = rect->ScreenCenter();
    return true;
  }
  if (engine::Camera* camera = engine::Camera::main()) {
    at = camera->WorldToScreen(node->position());
    return true;
  }
  run.Fail("the node \"" + path + "\" has no rect and there is no camera");
  return false;
}

std::string ValidateTap(const Json& a) {
  return a.is_string() && !a.get<std::string>().empty() ? "" : "\"tap\" takes a node path";
}

// Presses at the node's centre on one frame and releases on the next.
void RunTap(SimRun& run, const Json& a) {
  engine::Vec2 at;
  if (!TapPoint(run, a.get<std::string>(), at)) return;
  run.engine.input().Push({engine::PointerAction::Down, at});
  run.StepFrame();
  if (run.end != SimRun::End::None) return;
  run.engine.input().Push({engine::PointerAction::Up, at});
  run.StepFrame();
}

// "Enter", "M", "Shift+Tab": a key's name, with Shift held when it starts "Shift+".
std::optional<engine::KeyEvent> ParseKey(const Json& a) {
  if (!a.is_string()) return std::nullopt;
  std::string_view name = a.get_ref<const std::string&>();
  engine::KeyEvent key;
  if (name.starts_with("Shift+")) {
    key.shift = true;
    name.remove_prefix(6);
  }
  std::optional<engine::Key> named = engine::KeyFromName(name);
  if (!named) return std::nullopt;
  key.key = *named;
  return key;
}

std::string ValidateKey(const Json& a) {
  if (ParseKey(a)) return "";
  return "\"key\" takes a key's name: Left, Right, Up, Down, Tab, Enter, Escape, Delete, Backspace, Space or a "
         "letter A ... Z, with \"Shift+\" in front to hold Shift";
}

// The key goes down and the frame that delivers it runs.
void RunKey(SimRun& run, const Json& a) {
  run.engine.input().PushKey(*ParseKey(a));
  run.StepFrame();
}

// A drag longer than a minute is a typo.
constexpr double kLongestDrag = 60;

std::string ValidateDrag(const Json& a) {
  const char* usage = "\"drag\" takes {\"from\": path, \"to\": path, \"seconds\": s}";
  if (!a.is_object()) return usage;
  for (auto& [key, value] : a.items())
    if (key != "from" && key != "to" && key != "seconds")
      return "unknown drag member \"" + engine::ClipForMessage(key) + "\"";
  for (const char* end : {"from", "to"})
    if (!a.contains(end) || !a[end].is_string() || a[end].get<std::string>().empty()) return usage;
  if (a.contains("seconds")) {
    if (!IsFiniteNumber(a["seconds"]) || a["seconds"].get<double>() < 0)
      return "drag \"seconds\" must be a number of 0 or more";
    if (a["seconds"].get<double>() > kLongestDrag) return "drag \"seconds\" is longer than a minute";
  }
  return "";
}

// Presses at the centre of `from`, moves in a straight line to the centre of `to` with one move a
// frame over `seconds` (0.4 s when not given), and releases there on the next frame.
void RunDrag(SimRun& run, const Json& a) {
  engine::Vec2 from, to;
  if (!TapPoint(run, a["from"].get<std::string>(), from) || !TapPoint(run, a["to"].get<std::string>(), to)) return;
  long long moves = std::max(1LL, WaitFrames(a.value("seconds", 0.4)));
  run.engine.input().Push({engine::PointerAction::Down, from});
  run.StepFrame();
  for (long long k = 1; k <= moves && run.end == SimRun::End::None; ++k) {
    run.engine.input().Push({engine::PointerAction::Move, engine::Lerp(from, to, float(k) / float(moves))});
    run.StepFrame();
  }
  if (run.end != SimRun::End::None) return;
  run.engine.input().Push({engine::PointerAction::Up, to});
  run.StepFrame();
}

// Shot names become file names: letters, digits, '-', '_' and '.', not starting with '.'.
std::string ValidateShot(const Json& a) {
  if (!a.is_string() || a.get<std::string>().empty()) return "\"shot\" takes a name";
  const std::string name = a.get<std::string>();
  if (name.size() > 100 || name[0] == '.') return "a shot name must not start with '.' and stays under 100 characters";
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
      return "a shot name may hold only letters, digits, '-', '_' and '.'";
  return "";
}

void RunShot(SimRun& run, const Json& a) {
  if (!run.snapshot) {
    run.Fail("\"shot\" needs --shots DIR");
    return;
  }
  std::string path = run.shots_dir + "/" + a.get<std::string>() + ".png";
  if (!run.snapshot(path)) {
    run.Fail("could not write " + path);
    return;
  }
  run.trace.Event("shot", {{"name", a}, {"path", path}});
}

}  // namespace

void SimRun::StepFrame() {
  engine.StepSimFrame();
  if (!when_running.empty() && !engine.app().suspended()) {
    std::vector<std::function<void()>> held = std::move(when_running);
    when_running.clear();
    for (auto& fn : held) fn();
  }
  if (observe) observe();
  if (end == End::None && engine.app().quit_requested()) Quit();
  StopIfSignalled();
}

void SimRun::StopIfSignalled() {
  if (end != End::None || !stop_signal) return;
  const std::string name = stop_signal();
  if (name.empty()) return;
  trace.Event("signal", {{"signal", name}});
  Quit();
}

void SimRun::Fail(std::string why) {
  if (end != End::None) return;
  failure = std::move(why);
  end = End::Failed;
}

void SimRun::Quit() {
  if (end != End::None) return;
  engine.app().NotifyQuit();
  end = End::Quit;
}

const std::vector<StepKind>& StepKinds() {
  static const std::vector<StepKind> kinds = {
      {"prefs", ValidatePrefs, RunPrefs},
      {"wait", ValidateWait, RunWait},
      {"pointer", ValidatePointer, RunPointer},
      {"net", ValidateNet, RunNet},
      {"orientation", ValidateOrientation, RunOrientation},
      {"clock", ValidateClock, RunClock},
      {"pause", ValidatePause, RunPause},
      {"time_scale", ValidateTimeScale, RunTimeScale},
      {"quit", ValidateQuit, RunQuit},
      {"kill", ValidateKill, RunKill},
      {"dump", ValidateDump, RunDump},
      {"tap", ValidateTap, RunTap},
      {"drag", ValidateDrag, RunDrag},
      {"key", ValidateKey, RunKey},
      {"shot", ValidateShot, RunShot},
      {"theme", ValidateTheme, RunTheme},
      {"ads", ValidateAds, RunAds},
      {"services", ValidateServices, RunServices},
  };
  return kinds;
}

const StepKind* FindStepKind(std::string_view name) {
  for (const StepKind& k : StepKinds())
    if (k.name == name) return &k;
  return nullptr;
}

std::vector<ScriptStep> ValidateScript(const Json& script, std::string& error) {
  if (!script.is_array()) {
    error = "the script must be a JSON array of steps";
    return {};
  }
  std::vector<ScriptStep> steps;
  for (size_t i = 0; i < script.size(); ++i) {
    const Json& step = script[i];
    std::string text = engine::ClipForMessage(step.dump(-1, ' ', false, Json::error_handler_t::replace));
    auto fail = [&](const std::string& why) {
      error = "step " + std::to_string(i) + " " + text + ": " + why;
      return std::vector<ScriptStep>{};
    };
    if (!step.is_object() || step.size() != 1) return fail("a step is an object with exactly one member");
    const StepKind* kind = FindStepKind(step.begin().key());
    if (!kind) return fail("unknown step \"" + engine::ClipForMessage(step.begin().key()) + "\"");
    if (std::string why = kind->validate(step.begin().value()); !why.empty()) return fail(why);
    // Preferences are set before the program starts, so they must lead the script.
    if (kind->name == kPrefsStep && !steps.empty() && !IsLeadingStep(steps.back()))
      return fail("\"prefs\" sets keys before the game starts, so it comes before every other step");
    steps.push_back({i, kind, step.begin().value(), std::move(text)});
  }
  return steps;
}

bool IsLeadingStep(const ScriptStep& step) {
  return step.kind->name == kPrefsStep || (step.kind->name == "ads" && IsNetworksChoice(step.argument));
}

long long WaitFrames(double seconds) {
  // The tolerance keeps 0.5 s at 30 frames even though 30 * (1/60) rounds a hair short.
  double frames = (seconds - engine::kTimeTolerance) / engine::kSimFrameSeconds;
  return frames <= 0 ? 0 : static_cast<long long>(std::ceil(frames));
}

}  // namespace mixstage
