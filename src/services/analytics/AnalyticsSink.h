// Where the game's analytics and install-attribution events go, as the game sees it. The desktop,
// the browser and the simulator write them as JSON lines to the data folder (Analytics); a phone
// binding hands them to the analytics and attribution SDKs. Frame loop only; a call never blocks on
// a network and never fails the caller: a sink that cannot deliver says so in the log, once.
#pragma once

#include <nlohmann/json.hpp>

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

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  // Analytics: one named event. Events keep the order they were logged in.
  virtual void LogEvent(std::string_view name, const AnalyticsParams& params = {}) = 0;
  // Attribution: one named event, and one ad-revenue record.
  virtual void TrackEvent(std::string_view name, const AttributionValues& values = {}) = 0;
  virtual void TrackAdRevenue(const AttributionAdRevenue& revenue) = 0;
};

}  // namespace services
