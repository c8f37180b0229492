// Reports are built field by field in the order the analytics dashboards expect them.
#include "game/ads/AdReports.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "services/analytics/AnalyticsSink.h"

namespace {

constexpr const char* kUsd = "USD";

// One paid impression in the form both revenue reports share. The platform is held twice because
// analytics and attribution can be given different spellings; a field without a source stays
// empty, as placement does for the ad manager's banner.
struct Impression {
  std::string platform, source, unit, format, placement;
  double value = 0;
  std::string mediation_network;
  std::string attribution_platform;
};

// Sends the same impression three times: two analytics events with identical parameters, then one
// attribution record. The value goes to analytics as a number, but into the attribution values as
// text from FormatCultureNumber.
void Report(services::AnalyticsSink& analytics, const Impression& i) {
  const services::AnalyticsParams params = {{"ad_platform", i.platform}, {"ad_source", i.source},
                                            {"ad_unit_name", i.unit},    {"ad_format", i.format},
                                            {"value", i.value},          {"currency", kUsd}};
  analytics.LogEvent("ad_impression", params);
  analytics.LogEvent("ad_impression_abi", params);
  services::AttributionAdRevenue revenue;
  revenue.monetization_network = i.source;
  revenue.mediation_network = i.mediation_network;
  revenue.revenue = i.value;
  revenue.currency = kUsd;
  revenue.values = {{"ad_platform", i.attribution_platform},
                    {"ad_source", i.source},
                    {"ad_unit_name", i.unit},
                    {"ad_format", i.format},
                    {"placement", i.placement},
                    {"value", FormatCultureNumber(i.value)},
                    {"currency", kUsd}};
  analytics.TrackAdRevenue(revenue);
}

// Catches standard exceptions from Report, so a failed report does not interrupt the ad event that
// led to it. Calls made before the throw have already gone out.
void Guarded(const char* what, services::AnalyticsSink& analytics, const Impression& impression) {
  try {
    Report(analytics, impression);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(what) + " revenue report failed: " + e.what());
  }
}

}  // namespace

void LogAdEvent(services::AnalyticsSink& analytics, std::string_view evName, const std::string& placement,
                const std::string& error) {
  analytics.LogEvent(evName, {{"placement", placement}, {"error", error}});
}

void ReportMediationRevenue(services::AnalyticsSink& analytics, const services::AdInfo& info) {
  Impression i;
  i.platform = kMediationPlatformName;
  // Attribution gets "mixStageMediation" where analytics gets "MixStageMediation".
  i.attribution_platform = LowerCamel(kMediationPlatformName);
  i.source = info.network_name;
  i.unit = info.ad_unit;
  i.format = info.format_label;
  i.placement = info.placement;
  i.value = info.revenue.value();
  i.mediation_network = std::string(services::AdNetworkName(services::AdNetworkKind::Mediation));
  Guarded("Ad", analytics, i);
}

void ReportAdManagerBannerRevenue(services::AnalyticsSink& analytics, const services::AdResponseInfo& response,
                                  const std::string& unit, int64_t value_micros) {
  Impression i;
  i.platform = i.attribution_platform = response.mediation_adapter_class_name;
  i.source = response.ad_source_name;
  i.unit = unit;
  i.format = "BANNER";
  // Micros are millionths of the currency unit: 1500 becomes 0.0015.
  i.value = double(value_micros) / 1e6;
  i.mediation_network = std::string(services::AdNetworkName(services::AdNetworkKind::AdManager));
  Guarded("Banner", analytics, i);
}

// Handles the non-finite values by hand, then lets std::to_chars find the shortest digits in the
// chosen form: 0.0015 stays plain, 0.000015 becomes "1.5e-05" and leaves as "1.5E-05". Zero is
// kept out of the exponent form, which its size below 1e-4 would otherwise select.
std::string FormatCultureNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[64];
  const double magnitude = std::fabs(value);
  // Plain digits from 1e-4 to below 1e15, the exponent form outside, as that format does.
  const bool exponent = magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e15);
  auto [end, error] = std::to_chars(text, text + sizeof text, value,
                                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  if (error != std::errc()) return "0";
  std::string out(text, end);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

std::string LowerCamel(std::string_view name) {
  std::string out(name);
  // std::tolower needs a value in the unsigned char range, hence the cast; an empty name has no
  // first character to change.
  if (!out.empty()) out[0] = char(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}
