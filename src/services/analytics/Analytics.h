// The analytics and install-attribution services: named events with parameters and ad revenue,
// written as JSON lines to <data>/analytics.jsonl and reported as trace records. A write that fails
// is logged once and never disturbs the game. Frame-loop thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

// Parameters in the order they were given; values are text or numbers.
using AnalyticsParams = std::vector<std::pair<std::string, nlohmann::ordered_json>>;
// Attribution values, text only, in order.
using AttributionValues = std::vector<std::pair<std::string, std::string>>;

// An ad-revenue record for the attribution service.
struct AttributionAdRevenue {
  std::string monetization_network;  // the network that served the impression
  std::string mediation_network;     // the mediation kind ("mediation", "admanager")
  double revenue = 0;
  std::string currency = "USD";
  AttributionValues values;
};

class Analytics {
 public:
  using Recorder = std::function<void(std::string_view type, const nlohmann::json& fields)>;

  // `clock` stamps each line in wall-clock seconds since the epoch.
  Analytics(std::filesystem::path file, std::function<double()> clock, Recorder record);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Analytics: one named event.
  void LogEvent(std::string_view name, const AnalyticsParams& params = {});
  // Attribution: one named event, and one ad-revenue record.
  void TrackEvent(std::string_view name, const AttributionValues& values = {});
  void TrackAdRevenue(const AttributionAdRevenue& revenue);
  // A simulated ad network's own report of what it delivered: {"service": "ad_network", "kind":
  // event, fields...}, as a network's reporting would have it.
  void LogNetwork(std::string_view event, const nlohmann::ordered_json& fields);

  const std::filesystem::path& file() const { return file_; }

 private:
  void Write(nlohmann::ordered_json line);

  std::filesystem::path file_;
  std::function<double()> clock_;
  Recorder record_;
  std::FILE* out_ = nullptr;
  bool warned_ = false;
};

}  // namespace services
