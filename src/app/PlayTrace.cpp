/*
 * Writes what happens in a running program to a trace as records. Events are recorded by callbacks
 * at the moment they fire, while the scene name and the views are polled once a frame and compared
 * with what was seen last. Both ways end in the same trace, flushed after each frame.
 */
#include "app/PlayTrace.h"

#include <string_view>

#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/stage/StageEvents.h"
#include "services/ServiceHub.h"

namespace mixstage {
PlayTrace::PlayTrace(engine::Engine& engine, Trace& trace) : engine_(engine), trace_(trace) {
  trace_.set_clock(&engine_);
  log_sink_ = engine::Log::AddSink([this](const engine::LogLine& line) {
    trace_.Event("log", {{"level", engine::LogLevelName(line.level)}, {"text", line.text}});
  });
  engine_.app().on_pause.Subscribe(this, [this](bool paused) { trace_.Event("pause", {{"paused", paused}}); });
  engine_.app().on_quit.Subscribe(this, [this] { trace_.Event("quit"); });
  engine_.prefs().on_write.Subscribe(this, [this](const engine::PrefsWrite& w) {
    trace_.Event("pref", {{"kind", PrefsWriteKindName(w.kind)}, {"key", w.key}, {"value", w.value}});
  });
  // Only listening: the services keep the real clock and hand answers over as they come.
  services::ServiceHub::Of(engine_).on_record.Subscribe(
      this, [this](std::string_view type, const engine::Json& fields) { trace_.Event(type, fields); });
  StageEvents::Of(engine_).on_record.Subscribe(
      this, [this](std::string_view type, const engine::Json& fields) { trace_.Event(type, fields); });
}

// The callbacks capture this, so they are all detached here. The trace is only referenced and can
// outlive the engine, so its clock pointer is cleared too.
PlayTrace::~PlayTrace() {
  engine::Log::RemoveSink(log_sink_);
  engine_.app().on_pause.Unsubscribe(this);
  engine_.app().on_quit.Unsubscribe(this);
  engine_.prefs().on_write.Unsubscribe(this);
  services::ServiceHub::Of(engine_).on_record.Unsubscribe(this);
  StageEvents::Of(engine_).on_record.Unsubscribe(this);
  trace_.Flush();
  trace_.set_clock(nullptr);
}

void PlayTrace::AfterFrame() {
  const engine::Scene* active = engine_.scenes().active_scene();
  // No active scene counts as an empty name, which is also the starting value, so nothing is
  // recorded until a named scene is active.
  if (std::string name = active ? active->name() : ""; name != scene_) {
    scene_ = name;
    trace_.Event("scene", {{"name", scene_}});
  }
  views_.Poll(engine_, trace_);
  trace_.Flush();
}

}  // namespace mixstage
