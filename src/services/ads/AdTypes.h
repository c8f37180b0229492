// The vocabulary the simulated ad networks share with their callers: networks, formats, screen
// positions, errors, impression data and rewards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class AdNetworkKind { Mediation, AdManager };

enum class AdFormat { Interstitial, Rewarded, Banner, Mrec, AppOpen, Native, CollapsibleBanner };

// "mediation", "admanager".
std::string_view AdNetworkName(AdNetworkKind network);
std::optional<AdNetworkKind> AdNetworkFromName(std::string_view name);
// "interstitial", "rewarded", "banner", "mrec", "app_open", "native", "collapsible_banner".
std::string_view AdFormatName(AdFormat format);
std::optional<AdFormat> AdFormatFromName(std::string_view name);
// Whether the network serves the format (mediation: interstitial, rewarded, banner, MREC; the ad
// manager: app-open, interstitial, collapsible banner, native).
bool NetworkServes(AdNetworkKind network, AdFormat format);

// Where a banner or an MREC sits on the screen.
enum class AdPosition { BottomCenter, TopCenter, CenterLeft, Centered };

struct AdError {
  int code = 0;
  std::string message;
};

// Error codes the networks use of their own accord.
inline constexpr int kAdErrorNoFill = 204;
inline constexpr int kAdErrorNotInitialized = -5;
inline constexpr int kAdErrorNotReady = -23;
inline constexpr int kAdErrorDisplayFailed = -4205;
inline constexpr int kAdErrorAdsOff = -1;
inline constexpr int kAdErrorExpired = -24;

// What an impression earned, as the paid event reports it.
struct AdRevenue {
  int64_t value_micros = 0;  // millionths of the currency unit
  std::string currency = "USD";
  std::string precision = "estimated";  // "estimated", "publisher_defined" or "precise"
  double value() const { return double(value_micros) / 1e6; }
};

// Impression data of the mediation network.
struct AdInfo {
  std::string ad_unit;
  AdFormat format = AdFormat::Interstitial;
  std::string format_label;  // "INTER", "REWARDED", "BANNER", "MREC"
  std::string network_name;  // the network that served the impression
  std::string placement;
  std::string creative_id;
  AdRevenue revenue;
};

// What a rewarded advertisement grants.
struct AdReward {
  std::string label = "reward";
  int amount = 1;
};

// Which adapter of the ad manager served a response.
struct AdResponseInfo {
  std::string mediation_adapter_class_name;
  std::string ad_source_name;
};

}  // namespace services
