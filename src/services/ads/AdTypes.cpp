// Names of networks and formats, as traces and simulator scripts spell them.
#include "services/ads/AdTypes.h"

namespace services {
namespace {
// Translates networks and formats to their text names and back, and tells which network serves
// which format. AdFormatFromName searches this table through AdFormatName, so a format absent here
// could be written to a trace but not read back.
constexpr AdFormat kFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner,           AdFormat::Mrec,
                                 AdFormat::AppOpen,      AdFormat::Native,   AdFormat::CollapsibleBanner};
}

std::string_view AdNetworkName(AdNetworkKind network) {
  // Two-way choice: a third network kind would also come out as "admanager" until it gets its own
  // case.
  return network == AdNetworkKind::Mediation ? "mediation" : "admanager";
}

std::optional<AdNetworkKind> AdNetworkFromName(std::string_view name) {
  if (name == "mediation") return AdNetworkKind::Mediation;
  // Matching is exact and case-sensitive; "AdManager" yields nullopt.
  if (name == "admanager") return AdNetworkKind::AdManager;
  return std::nullopt;
}

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
    case AdFormat::Mrec: return "mrec";
    case AdFormat::AppOpen: return "app_open";
    case AdFormat::Native: return "native";
    case AdFormat::CollapsibleBanner: return "collapsible_banner";
  }
  // Reached only by a value outside the enum, since the switch returns for each format.
  return "interstitial";
}

std::optional<AdFormat> AdFormatFromName(std::string_view name) {
  for (AdFormat f : kFormats)
    if (AdFormatName(f) == name) return f;
  return std::nullopt;
}

bool NetworkServes(AdNetworkKind network, AdFormat format) {
  // Interstitial is the one format both networks serve.
  if (network == AdNetworkKind::Mediation)
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded || format == AdFormat::Banner ||
           format == AdFormat::Mrec;
  return format == AdFormat::AppOpen || format == AdFormat::Interstitial || format == AdFormat::CollapsibleBanner ||
         format == AdFormat::Native;
}

}  // namespace services
