/*
 * Sends each log line to stderr and to the registered sinks, or, while a LogDiversion is active on
 * the thread, into that diversion's vector instead. The sinks and the print switch are shared by
 * the whole process, while the diversion is kept per thread. LogCapture is itself a sink that
 * stores lines for later queries.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct SinkEntry {
  int id;
  Log::Sink sink;
};

struct LogState {
  std::vector<SinkEntry> sinks;
  int next_id = 1;
  bool print = true;
};

// Lines of this thread held for another to write (see LogDiversion); null: written at once.
thread_local std::vector<LogLine>* diverted = nullptr;

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

// The names are string literals and so end in a null character, which the %s in Write relies on.
std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  // A diverted line is neither printed nor passed to sinks here, so a LogCapture does not see it
  // at this point.
  if (diverted) {
    diverted->push_back(std::move(line));
    return;
  }
  auto& state = State();
  if (state.print) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level).data(), line.text.c_str());
  // A sink may add or remove sinks; iterate over a copy.
  auto sinks = state.sinks;
  for (auto& entry : sinks) entry.sink(line);
}

int Log::AddSink(Sink sink) {
  auto& state = State();
  // Ids count up from 1 and are not reused after a removal.
  int id = state.next_id++;
  state.sinks.push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetPrintToStderr(bool on) { State().print = on; }

// Diversions nest: the inner one takes the lines until its destructor restores the outer, so they
// must end in reverse order on the thread that began them.
LogDiversion::LogDiversion(std::vector<LogLine>& into) : previous_(diverted) { diverted = &into; }

LogDiversion::~LogDiversion() { diverted = previous_; }

LogCapture::LogCapture() {
  // The sink holds this object's address, so the capture must stay in place until its destructor
  // removes the sink.
  id_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Has(LogLevel level, std::string_view text) const {
  for (auto& l : lines_)
    if (l.level == level && l.text == text) return true;
  return false;
}

bool LogCapture::HasContaining(LogLevel level, std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace engine
