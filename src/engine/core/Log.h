// The engine log: info / warning / error / exception lines, written to every attached sink.
// Owned and called on the frame-loop thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

std::string_view LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }
  static void Write(LogLevel level, std::string_view text);

  // Adds a sink; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Whether lines are also printed to stderr (on by default; tests and the simulator turn it off).
  static void SetPrintToStderr(bool on);
};

// While it lives, the lines its thread writes are kept in `into` instead of being written: work off
// the frame loop's thread holds its lines so the frame loop can write them in order later.
class LogDiversion {
 public:
  explicit LogDiversion(std::vector<LogLine>& into);
  ~LogDiversion();
  LogDiversion(const LogDiversion&) = delete;
  LogDiversion& operator=(const LogDiversion&) = delete;

 private:
  std::vector<LogLine>* previous_;
};

// Captures every log line while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // Whether a line of this level with exactly this text was written.
  bool Has(LogLevel level, std::string_view text) const;
  // Whether any line of this level contains the fragment.
  bool HasContaining(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
