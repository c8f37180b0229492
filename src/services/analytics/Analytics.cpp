// One JSON object a line, flushed at once: a killed program keeps every event written before.
#include "services/analytics/Analytics.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace services {
namespace {

using OJson = nlohmann::ordered_json;

OJson ValuesObject(const AttributionValues& values) {
  OJson out = OJson::object();
  for (const auto& [key, value] : values) out[key] = value;
  return out;
}

}  // namespace

Analytics::Analytics(std::filesystem::path file, std::function<double()> clock, Recorder record)
    : file_(std::move(file)), clock_(std::move(clock)), record_(std::move(record)) {}

Analytics::~Analytics() {
  if (out_) std::fclose(out_);
}

void Analytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
  OJson p = OJson::object();
  for (const auto& [key, value] : params) p[key] = value;
  Write({{"service", "analytics"}, {"kind", "event"}, {"name", name}, {"params", std::move(p)}});
}

void Analytics::TrackEvent(std::string_view name, const AttributionValues& values) {
  Write({{"service", "attribution"}, {"kind", "event"}, {"name", name}, {"params", ValuesObject(values)}});
}

void Analytics::TrackAdRevenue(const AttributionAdRevenue& r) {
  Write({{"service", "attribution"},
         {"kind", "ad_revenue"},
         {"monetization_network", r.monetization_network},
         {"mediation_network", r.mediation_network},
         {"revenue", r.revenue},
         {"currency", r.currency},
         {"params", ValuesObject(r.values)}});
}

void Analytics::LogNetwork(std::string_view event, const OJson& fields) {
  OJson line = {{"service", "ad_network"}, {"kind", event}};
  for (auto& [key, value] : fields.items()) line[key] = value;
  Write(std::move(line));
}

void Analytics::Write(OJson line) {
  OJson stamped = {{"t", clock_ ? clock_() : 0.0}};
  for (auto& [key, value] : line.items()) stamped[key] = value;
  if (record_) record_("analytics", nlohmann::json::parse(stamped.dump()));
  if (!out_) out_ = std::fopen(file_.c_str(), "ab");
  const std::string text = stamped.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const bool ok = out_ && std::fwrite(text.data(), 1, text.size(), out_) == text.size() && std::fflush(out_) == 0;
  if (ok) return;
  if (!warned_) engine::Log::Warning("Analytics: cannot write " + file_.string() + ": " + std::strerror(errno) + "; events are not kept");
  warned_ = true;
  if (out_) std::fclose(out_);
  out_ = nullptr;  // tried again with the next event
}

}  // namespace services
