// Reading behaviour changes: every member is checked before any is applied.
#include "services/ads/AdBehaviour.h"

#include <cmath>

namespace services {
namespace {

using Json = nlohmann::json;

constexpr double kLongestSeconds = 600;

// The type test comes first because get<double>() throws on text or an object. Both bounds are
// accepted: 0 and 600 pass, 600.5 does not.
bool Seconds(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() <= kLongestSeconds; }

// Writes into `f` member by member, so members ahead of a bad one have already changed when it
// returns an error. The caller must pass a working copy. Members not named keep their values.
std::string ApplyFormat(const Json& change, FormatBehaviour& f, const std::string& where) {
  if (!change.is_object()) return where + " takes an object";
  for (auto& [key, v] : change.items()) {
    if (key == "fill") {
      // The negated range also refuses NaN, which would slip through a pair of "less than" and
      // "greater than" tests.
      if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1)) return where + ".fill takes a number from 0 to 1";
      f.fill = v.get<double>();
    } else if (key == "load_seconds") {
      if (!Seconds(v)) return where + ".load_seconds takes seconds from 0 to 600";
      f.load_seconds = v.get<double>();
    } else if (key == "fail") {
      // Null removes a failure set earlier; leaving the member out keeps it.
      if (v.is_null()) {
        f.fail.reset();
        continue;
      }
      // The contains tests must precede the lookups, because operator[] on a const object is
      // undefined for a missing key.
      if (!v.is_object() || !v.contains("code") || !v["code"].is_number_integer() ||
          (v.contains("message") && !v["message"].is_string()) || v.size() > 2)
        return where + ".fail takes null or {\"code\": whole number, \"message\": text}";
      // The message is optional: {"code": 3} gives code 3 with "Load failed".
      f.fail = AdError{v["code"].get<int>(), v.value("message", "Load failed")};
    } else if (key == "display_fails") {
      if (!v.is_boolean()) return where + ".display_fails takes true or false";
      f.display_fails = v.get<bool>();
    } else if (key == "answers_twice") {
      if (!v.is_boolean()) return where + ".answers_twice takes true or false";
      f.answers_twice = v.get<bool>();
    } else if (key == "revenue_micros") {
      if (!v.is_number_integer() || v.get<int64_t>() < 0) return where + ".revenue_micros takes a whole number of 0 or more";
      f.revenue_micros = v.get<int64_t>();
    } else {
      return "unknown member " + where + "." + key;
    }
  }
  return "";
}

}  // namespace

NetworkBehaviour NetworkBehaviour::Defaults(AdNetworkKind network) {
  NetworkBehaviour b;
  // Formats the network does not serve get no entry, which also keeps "all" away from them, since
  // it walks the existing entries.
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::Mrec, AdFormat::AppOpen,
                     AdFormat::Native, AdFormat::CollapsibleBanner})
    if (NetworkServes(network, f)) b.formats[f] = FormatBehaviour{};
  return b;
}

const FormatBehaviour& NetworkBehaviour::Of(AdFormat format) const {
  static const FormatBehaviour kDefault;
  // Uses find because operator[] would insert an entry and cannot be called on a const map. A
  // format without an entry reads as the shared defaults.
  auto it = formats.find(format);
  return it == formats.end() ? kDefault : it->second;
}

std::string ApplyBehaviourChange(const Json& change, AdNetworkKind network, NetworkBehaviour& behaviour) {
  const std::string name(AdNetworkName(network));
  if (!change.is_object()) return name + " takes an object";
  // Works on a copy and commits at the end, so an error return leaves `behaviour` untouched,
  // including what "all" had already set. With {"all": {"fill": 0}, "banner": {"fill": 1}}, the
  // formats go to 0 and then the banner to 1.
  NetworkBehaviour next = behaviour;
  // "all" first, so a format named beside it refines it.
  if (change.contains("all"))
    for (auto& [format, f] : next.formats)
      if (std::string why = ApplyFormat(change["all"], f, name + ".all"); !why.empty()) return why;
  for (auto& [key, v] : change.items()) {
    if (key == "all") continue;
    if (key == "init_seconds") {
      if (!Seconds(v)) return name + ".init_seconds takes seconds from 0 to 600";
      next.init_seconds = v.get<double>();
      continue;
    }
    std::optional<AdFormat> format = AdFormatFromName(key);
    if (!format) return "unknown member " + name + "." + key;
    // Must come before the lookup below, which would create an entry for an unserved format.
    if (!NetworkServes(network, *format)) return "the " + name + " network has no " + key + " format";
    if (std::string why = ApplyFormat(v, next.formats[*format], name + "." + key); !why.empty()) return why;
  }
  behaviour = std::move(next);
  return "";
}

}  // namespace services
