// The analytics and install-attribution sink of the desktop, the browser and the simulator (the game
// sees AnalyticsSink): named events with parameters and ad revenue, written as JSON lines to
// <data>/analytics.jsonl and reported as trace records. The file holds whole lines only (a line cut short by a full disk is taken back) and at most kLargestAnalyticsFile bytes:
// past that it becomes analytics.jsonl.1 (replacing the previous one) and a new file starts. A file
// that is a link leading outside its folder is never written. A write that fails is logged once and
// never disturbs the game. Frame-loop thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/analytics/AnalyticsSink.h"

namespace services {

// The most one analytics file holds before it is set aside; with the one set aside, at most twice
// this is kept.
inline constexpr size_t kLargestAnalyticsFile = size_t(8) << 20;

class Analytics final : public AnalyticsSink {
 public:
  using Recorder = std::function<void(std::string_view type, const nlohmann::json& fields)>;

  // `clock` stamps each line in wall-clock seconds since the epoch: "t" in the file, "wall_time" in
  // what `record` is handed (whose trace line has a "t" of its own, the game time). `max_bytes` is the
  // size past which the file is set aside.
  Analytics(std::filesystem::path file, std::function<double()> clock, Recorder record,
            size_t max_bytes = kLargestAnalyticsFile);
  ~Analytics() override;
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Analytics: one named event.
  void LogEvent(std::string_view name, const AnalyticsParams& params = {}) override;
  // Attribution: one named event, and one ad-revenue record.
  void TrackEvent(std::string_view name, const AttributionValues& values = {}) override;
  void TrackAdRevenue(const AttributionAdRevenue& revenue) override;
  // A simulated ad network's own report of what it delivered: {"service": "ad_network", "kind":
  // event, fields...}, as a network's reporting would have it.
  void LogNetwork(std::string_view event, const nlohmann::ordered_json& fields);

  const std::filesystem::path& file() const { return file_; }

 private:
  void Write(nlohmann::ordered_json line);
  // Opens the file for appending, cutting back a line left unfinished; false with why in `error`.
  bool Open(std::string& error);
  void Close();
  // Sets the full file aside as "<file>.1" and starts a new one.
  bool Rotate(std::string& error);

  std::filesystem::path file_;
  std::function<double()> clock_;
  Recorder record_;
  size_t max_bytes_;
  int fd_ = -1;
  uint64_t size_ = 0;  // the end of the last whole line
  bool warned_ = false;
};

}  // namespace services
