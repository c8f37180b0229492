// `mixstage sim`: runs the program headless on a simulated 60 fps clock, driven by a script of steps,
// and writes everything observable to a JSON-lines trace.
#include "app/Sim.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/OutputPaths.h"
#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "app/SimSteps.h"
#include "app/SimViewWatch.h"
#include "app/StopSignals.h"
#include "app/Trace.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SystemActions.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/data/SaveSystemHooks.h"
#include "game/stage/StageEvents.h"
#include "services/ServiceHub.h"
#include "services/notifications/NotificationService.h"

namespace mixstage {
namespace {

using engine::Json;

constexpr int kSimWidth = 540;
// 2026-01-01 00:00:00 UTC: simulated runs start their wall clock here.
constexpr int64_t kSimEpochSeconds = 1767225600;
constexpr int kSimHeight = 960;

bool ReadScript(const std::string& path, Json& script, std::string& error) {
  const engine::FileRead read = engine::ReadFileBounded(path, engine::kLargestScript);
  if (!read.ok()) {
    error = "cannot read the script " + path + (read.missing() ? "" : ": " + read.why);
    return false;
  }
  std::string why;
  std::optional<Json> parsed = engine::ParseJsonBounded<Json>(read.bytes, why);
  if (!parsed) {
    error = "the script " + path + " is " + why;
    return false;
  }
  script = std::move(*parsed);
  return true;
}

// Feeds the engine's observable events into the trace while it lives; detaches before the engine goes.
class TraceRecorder {
 public:
  TraceRecorder(engine::Engine& engine, engine::Audio& audio, Trace& trace)
      : engine_(engine), audio_(audio), trace_(trace) {
    trace_.set_clock(&engine_);
    // Voices as the mixer starts and stops them, with the output sample (frame) it happened on.
    // A voice of a pooled channel names the channel and the play key of the play that started it, so it
    // is tied to the "sound" or "music" play of the same key.
    audio_.mixer().on_voice_event.Subscribe(this, [this](const engine::VoiceEvent& v) {
      Json fields = {{"kind", engine::VoiceEventKindName(v.kind)},
                     {"source", v.source},
                     {"clip", v.clip},
                     {"group", v.group},
                     {"sample", v.frame},
                     {"volume", v.volume},
                     {"mute", v.mute},
                     {"loop", v.loop}};
      if (v.owner.index >= 0) fields.update({{"channel", v.owner.index}, {"play_key", v.owner.key}});
      trace_.Event("voice", fields);
    });
    // Channel plays, stops and cuts of the game's audio manager, by pool ("sound" or "music").
    Framework::AudioManager::OnChannelEvent.Of(engine_).Subscribe(this, [this](const Framework::AudioChannelEvent& e) {
      trace_.Event(e.music ? "music" : "sound", {{"kind", std::string(Framework::AudioChannelEventKindName(e.kind))},
                                                 {"key", std::string(e.key)},
                                                 {"channel", e.channel},
                                                 {"volume", e.volume},
                                                 {"mute", e.mute},
                                                 {"loop", e.loop},
                                                 {"delay", e.delay},
                                                 {"play_key", std::string(e.play_key)}});
    });
    log_sink_ = engine::Log::AddSink([this](const engine::LogLine& line) {
      trace_.Event("log", {{"level", engine::LogLevelName(line.level)}, {"text", line.text}});
    });
    engine_.app().on_pause.Subscribe(this, [this](bool paused) { trace_.Event("pause", {{"paused", paused}}); });
    engine_.app().on_quit.Subscribe(this, [this] { trace_.Event("quit"); });
    engine_.device().on_vibrate.Subscribe(this, [this](const engine::VibrationPulse& p) {
      trace_.Event("haptic", {{"milliseconds", p.milliseconds}, {"amplitude", p.amplitude}});
    });
    // Save files, named from the data folder so the trace does not depend on where it is.
    SaveSystemHooks& saves = SaveSystemHooks::Of(engine_);
    saves.on_file_write.Subscribe(this, [this](const SaveFileWrite& w) {
      std::error_code ec;
      auto relative = std::filesystem::relative(w.path, engine_.paths().persistent_data(), ec);
      trace_.Event("file", {{"path", ec ? w.path : relative.generic_string()}, {"bytes", w.bytes.size()}});
    });
    // Records are stamped from the simulated clock, so two runs of one script write the same bytes.
    saves.clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(kSimEpochSeconds)) +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                 std::chrono::duration<double>(engine_.time().real_time));
    };
    // Reminders as the notification service schedules, cancels, delivers and dismisses them.
    services::NotificationService::OnEvent.Of(engine_).Subscribe(this, [this](const services::NotificationEvent& e) {
      Json fields = {{"kind", services::NotificationEventKindName(e.kind)}, {"id", e.id}};
      if (const services::Notification* n = e.notification)
        fields.update({{"delivery", engine::FormatLocalTime(n->delivery)},
                       {"title", n->title},
                       {"body", n->body},
                       {"group", n->group}});
      if (!e.via.empty()) fields["via"] = e.via;
      trace_.Event("notification", fields);
    });
    engine_.prefs().on_write.Subscribe(this, [this](const engine::PrefsWrite& w) {
      trace_.Event("pref", {{"kind", PrefsWriteKindName(w.kind)}, {"key", w.key}, {"value", w.value}});
    });
    // The online services: ad-network calls and events, analytics, toasts, review answers. Their
    // records are stamped from the simulated wall clock, like the saves.
    services::ServiceHub& hub = services::ServiceHub::Of(engine_);
    hub.wall_clock = [this] { return double(kSimEpochSeconds) + engine_.time().real_time; };
    // Real servers' answers land only where the script waits for them (the services' "wait" step).
    hub.hold_answers = true;
    hub.on_record.Subscribe(this, [this](std::string_view type, const Json& fields) { trace_.Event(type, fields); });
    // The stage's play loop, passes and palette drags.
    StageEvents::Of(engine_).on_record.Subscribe(
        this, [this](std::string_view type, const Json& fields) { trace_.Event(type, fields); });
    engine::SystemActions::Of(engine_).on_request.Subscribe(this, [this](const engine::SystemRequest& r) {
      trace_.Event("system",
                   {{"kind", engine::SystemRequestKindName(r.kind)}, {"target", r.target}, {"launched", r.launched}});
    });
  }
  ~TraceRecorder() {
    audio_.mixer().on_voice_event.Unsubscribe(this);
    Framework::AudioManager::OnChannelEvent.Of(engine_).Unsubscribe(this);
    engine::Log::RemoveSink(log_sink_);
    engine_.app().on_pause.Unsubscribe(this);
    engine_.app().on_quit.Unsubscribe(this);
    engine_.device().on_vibrate.Unsubscribe(this);
    engine_.prefs().on_write.Unsubscribe(this);
    services::NotificationService::OnEvent.Of(engine_).Unsubscribe(this);
    SaveSystemHooks::Of(engine_).on_file_write.Unsubscribe(this);
    SaveSystemHooks::Of(engine_).clock = nullptr;
    services::ServiceHub::Of(engine_).on_record.Unsubscribe(this);
    services::ServiceHub::Of(engine_).wall_clock = nullptr;
    services::ServiceHub::Of(engine_).hold_answers = false;
    engine::SystemActions::Of(engine_).on_request.Unsubscribe(this);
    StageEvents::Of(engine_).on_record.Unsubscribe(this);
    trace_.set_clock(nullptr);
  }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

 private:
  engine::Engine& engine_;
  engine::Audio& audio_;
  Trace& trace_;
  int log_sink_ = 0;
};

// Runs the steps in [begin, end) until they end or a step ends the run; returns the failed step's message.
std::string RunSteps(SimRun& run, std::vector<ScriptStep>::const_iterator begin,
                     std::vector<ScriptStep>::const_iterator end) {
  for (auto it = begin; it != end; ++it) {
    const ScriptStep& step = *it;
    run.StopIfSignalled();
    if (run.end != SimRun::End::None) return "";
    run.trace.Event("step", {{"index", step.index}, {"step", step.kind->name}});
    step.kind->run(run, step.argument);
    // A step may change the program between frames (a theme opened); its observers see it at once.
    if (run.observe) run.observe();
    if (run.end == SimRun::End::Failed)
      return "step " + std::to_string(step.index) + " " + step.text + ": " + run.failure;
    if (run.end != SimRun::End::None) return "";
  }
  return "";
}

}  // namespace

int RunSimProgram(const SimOptions& options, const ProgramStart& start, std::ostream& errors,
                  const SettingsCheck& check_settings) {
  engine::Settings overrides;
  for (const std::string& assignment : options.settings) {
    if (!overrides.Parse(assignment)) {
      errors << "sim: --set \"" << engine::ClipForMessage(assignment) << "\" is not a key=value assignment\n";
      return 2;
    }
  }
  if (check_settings)
    if (std::vector<std::string> refused = check_settings(overrides); !refused.empty()) {
      for (const std::string& line : refused) errors << "sim: --set " << line << "\n";
      return 2;
    }
  const std::filesystem::path data_folder = engine::Paths(options.data_dir).folder();
  for (auto [option, path] :
       {std::pair{"--trace", &options.trace}, {"--wav", &options.wav}, {"--shots", &options.shots}})
    if (std::string refused = RefuseInsideDataFolder(option, *path, data_folder); !refused.empty()) {
      errors << "sim: " << refused << "\n";
      return 2;
    }
  Json script;
  std::string error;
  if (!ReadScript(options.script, script, error)) {
    errors << "sim: " << error << "\n";
    return 2;
  }
  std::vector<ScriptStep> steps = ValidateScript(script, error);
  if (!error.empty()) {
    errors << "sim: " << options.script << ": " << error << "\n";
    return 2;
  }
  Trace trace;
  if (!trace.Open(options.trace, error)) {
    errors << "sim: " << error << "\n";
    return 2;
  }

  engine::Log::SetPrintToStderr(false);
  // From here on SIGINT and SIGTERM end the run as a quit, with the trace complete.
  StopSignals signals;
  int status = 0;
  {
    engine::Engine engine({options.data_dir, options.device_id});
    // Nothing of the mix is kept in memory; with --wav it is streamed to the file as it is rendered.
    auto offline = std::make_unique<engine::OfflineAudioBackend>(engine::OfflineAudioBackend::Keep::Nothing);
    if (!options.wav.empty() && !offline->StreamWav(options.wav, engine::WavFormat::Int16, error)) {
      errors << "sim: " << error << "\n";
      return 2;
    }
    engine::Audio audio(engine, std::move(offline));
    TraceRecorder recorder(engine, audio, trace);
    for (auto& [key, value] : overrides.values()) engine.settings().Set(key, value);
    // The local clock starts on a fixed date (Clock.Now moves it) and reminders never reach the desktop.
    engine.clock().Fix(*engine::FromCivil(2026, 1, 1));
    engine.settings().Set("NotificationService.useDesktop", "false");
    engine::Random::Shared().Seed(options.seed);
    // The simulated networks draw from the run's seed too (unless the settings fix one).
    services::ServiceHub::Of(engine).run_seed = uint32_t(options.seed);
    // The simulated window is the desktop program's: 540 x 960 portrait, pointer in its pixels.
    engine.device().set_screen_size(kSimWidth, kSimHeight);
    // Background loads end on the same frame whatever the machine's speed.
    engine.scenes().paced_loads = true;
    ViewWatch views;
    SimRun run{engine,
               trace,
               SimRun::End::None,
               {},
               {},
               options.shots,
               [&signals] { return signals.received() ? std::string(StopSignals::Name(signals.received())) : ""; },
               [&views, &engine, &trace] { views.Poll(engine, trace); }};
    // Pictures are drawn only when a shot asks for one; the frame loop itself never draws.
    std::unique_ptr<engine::OffscreenTarget> shot_target;
    std::unique_ptr<engine::SdlRenderer> shot_renderer;
    if (!options.shots.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(options.shots, ec);
      shot_target = std::make_unique<engine::OffscreenTarget>(engine, kSimWidth, kSimHeight);
      if (!ec && shot_target->ok()) {
        shot_renderer = std::make_unique<engine::SdlRenderer>(engine, *shot_target, false);
        run.snapshot = [&shot_renderer](const std::string& path) { return shot_renderer->SaveSnapshot(path); };
      } else {
        errors << "sim: cannot make pictures in " << options.shots << (ec ? ": " + ec.message() : "") << "\n";
        return 2;
      }
    }
    try {
      // The leading "prefs" steps set the store the program starts on.
      // The leading "ads" steps set the networks' behaviour the program starts with.
      auto first_played =
          std::find_if(steps.begin(), steps.end(), [](const ScriptStep& s) { return !IsLeadingStep(s); });
      std::string failed = RunSteps(run, steps.begin(), first_played);
      if (failed.empty() && run.end == SimRun::End::None) {  // a signal before the start starts nothing
        start(engine);
        failed = RunSteps(run, first_played, steps.end());
      }
      if (!failed.empty()) {
        engine::Log::Error("Sim: " + failed);
        errors << "sim: " << options.script << ": " << failed << "\n";
        status = 2;
      }
      run.Quit();  // the end of the script ends the run like a quit; a no-op after kill or failure
    } catch (const std::exception& e) {
      engine::Log::Exception(std::string("Sim: the program failed: ") + e.what());
      errors << "sim: the program failed: " << e.what() << "\n";
      status = 1;
    }
    // The store's last writes land (or are reported lost) while the trace still records them; its
    // problems go to stderr as the desktop program's log lines do.
    engine.prefs().Finish();
    for (const std::string& line : engine.prefs().problems()) errors << "sim: " << line << "\n";
    // The mix as rendered up to the end of the run (a kill included).
    if (std::string wav_error; !audio.offline()->FinishWav(wav_error)) {
      errors << "sim: " << wav_error << "\n";
      if (status == 0) status = 2;
    }
    // A kill flushes what was written and records nothing of the teardown.
  }
  if (!trace.Close()) {
    errors << "sim: writing the trace " << options.trace << " failed\n";
    return 1;
  }
  return status;
}

int RunSim(const SimOptions& options) { return RunSimProgram(options, StartProgram, std::cerr, CheckProgramSettings); }

}  // namespace mixstage
