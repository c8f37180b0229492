// What the ad controllers tell the analytics and attribution services: the short ad events, the
// attribution events and the revenue reports of impressions. Frame-loop thread only.
#pragma once

#include <string>
#include <string_view>

#include "services/ads/AdManagerSdk.h"
#include "services/ads/AdTypes.h"

namespace services {
class AnalyticsSink;
}

// The mediation platform named in revenue reports.
inline constexpr const char* kMediationPlatformName = "MixStageMediation";

// The analytics event `evName` ("inter_ad", "reward_ad", "banner_ad") with "placement" and "error".
void LogAdEvent(services::AnalyticsSink& analytics, std::string_view evName, const std::string& placement,
                const std::string& error = "");

// "ad_impression" and "ad_impression_abi" to analytics and an ad-revenue record to attribution, for
// an impression of the mediation network. A failure is logged as an error and swallowed.
void ReportMediationRevenue(services::AnalyticsSink& analytics, const services::AdInfo& info);

// The same for the ad manager's banner: the adapter and source of its current response, its unit,
// format "BANNER" and `value_micros` / 1,000,000. A failure is logged as an error and swallowed.
void ReportAdManagerBannerRevenue(services::AnalyticsSink& analytics, const services::AdResponseInfo& response,
                                  const std::string& unit, int64_t value_micros);

// A number as the default number format of the culture the reports were tuned with prints it: the
// shortest text that reads back as the same number, "0.0015", "1.5E-05", "2".
std::string FormatCultureNumber(double value);
// "MixStageMediation" -> "mixStageMediation".
std::string LowerCamel(std::string_view name);
