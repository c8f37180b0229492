// Reading behaviour changes: every member is checked before any is applied.
#include "services/ads/AdBehaviour.h"

#include <cmath>
#include <limits>

namespace services {
namespace {

using Json = nlohmann::json;

// The error texts spell these bounds out as 600 and 86400, so a new bound needs new texts too.
constexpr double kLongestSeconds = 600;
// Expiry and refresh periods may be long (an advertisement that keeps for four hours).
constexpr double kLongestPeriod = 86400;

// Defaults walks this list, so a format left out gets no entry there and "all" would pass it by.
constexpr AdFormat kFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner,           AdFormat::Mrec,
                                 AdFormat::AppOpen,      AdFormat::Native,   AdFormat::CollapsibleBanner};

// The type is tested first because get<double> throws on a value that is not a number. Both ends
// are allowed.
bool Seconds(const Json& v, double longest = kLongestSeconds) {
  return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() <= longest;
}
bool Share(const Json& v) { return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1; }

// The members of a format's behaviour and of a network's, as changes name them.
constexpr std::string_view kFormatMembers[] = {
    "fill",          "load_seconds",   "load_jitter_seconds", "fail",           "display_fails", "display_fail_rate",
    "answers_twice", "revenue_micros", "expire_seconds",      "refresh_seconds"};
// Only IsAdsField reads these two lists; ApplyFormat and ApplyBehaviourChange compare the names
// themselves, so a new member has to be added in both places.
constexpr std::string_view kNetworkMembers[] = {"init_seconds", "init_jitter_seconds", "event_seconds"};

// Writes each member into `f` as it goes, so an error halfway leaves the earlier ones changed.
// Callers therefore pass a part of a copy and drop it on error.
std::string ApplyFormat(const Json& change, FormatBehaviour& f, const std::string& where) {
  if (!change.is_object()) return where + " takes an object";
  for (auto& [key, v] : change.items()) {
    const std::string at = where + "." + key;
    if (key == "fill" || key == "display_fail_rate") {
      if (!Share(v)) return at + " takes a number from 0 to 1";
      (key == "fill" ? f.fill : f.display_fail_rate) = v.get<double>();
    } else if (key == "load_seconds" || key == "load_jitter_seconds") {
      if (!Seconds(v)) return at + " takes seconds from 0 to 600";
      (key == "load_seconds" ? f.load_seconds : f.load_jitter_seconds) = v.get<double>();
    } else if (key == "expire_seconds" || key == "refresh_seconds") {
      if (!Seconds(v, kLongestPeriod)) return at + " takes seconds from 0 (never) to 86400";
      (key == "expire_seconds" ? f.expire_seconds : f.refresh_seconds) = v.get<double>();
    } else if (key == "fail") {
      // null lifts a failure set by an earlier change.
      if (v.is_null()) {
        f.fail.reset();
        continue;
      }
      // The size test refuses extra members: with "message" there may be two, without it one, so
      // {"code": 3, "other": 1} fails.
      if (!v.is_object() || !v.contains("code") || !v["code"].is_number_integer() ||
          (v.contains("message") && !v["message"].is_string()) || v.size() > (v.contains("message") ? 2u : 1u))
        return at + " takes null or {\"code\": whole number, \"message\": text}";
      // Compared at 64 bits before narrowing to int: 3000000000 is refused rather than turned into
      // another code.
      const int64_t code = v["code"].get<int64_t>();
      if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max())
        return at + ".code is out of range";
      f.fail = AdError{int(code), v.value("message", "Load failed")};
    } else if (key == "display_fails" || key == "answers_twice") {
      if (!v.is_boolean()) return at + " takes true or false";
      (key == "display_fails" ? f.display_fails : f.answers_twice) = v.get<bool>();
    } else if (key == "revenue_micros") {
      // A number written with a fraction, such as 1000.0, is refused too, as the JSON library
      // holds it as floating point.
      if (!v.is_number_integer() || v.get<int64_t>() < 0) return at + " takes a whole number of 0 or more";
      f.revenue_micros = v.get<int64_t>();
    } else {
      return "unknown member " + at;
    }
  }
  return "";
}

}  // namespace

NetworkBehaviour NetworkBehaviour::Defaults(AdNetworkKind network) {
  NetworkBehaviour b;
  for (AdFormat f : kFormats)
    if (NetworkServes(network, f)) b.formats[f] = FormatBehaviour{};
  return b;
}

// A format without an entry reads as a shared default, and asking does not add it to the map.
const FormatBehaviour& NetworkBehaviour::Of(AdFormat format) const {
  static const FormatBehaviour kDefault;
  auto it = formats.find(format);
  return it == formats.end() ? kDefault : it->second;
}

// Works on a copy that replaces `behaviour` only after the last member has passed, so an error
// changes nothing.
std::string ApplyBehaviourChange(const Json& change, AdNetworkKind network, NetworkBehaviour& behaviour) {
  const std::string name(AdNetworkName(network));
  if (!change.is_object()) return name + " takes an object";
  NetworkBehaviour next = behaviour;
  // "all" first, so a format named beside it refines it.
  if (change.contains("all"))
    for (auto& [format, f] : next.formats)
      if (std::string why = ApplyFormat(change["all"], f, name + ".all"); !why.empty()) return why;
  // Since "all" is already applied, {"all": {"fill": 0}, "rewarded": {"fill": 1}} leaves rewarded
  // at 1 and the network's other formats at 0.
  for (auto& [key, v] : change.items()) {
    if (key == "all") continue;
    if (key == "init_seconds" || key == "init_jitter_seconds" || key == "event_seconds") {
      if (!Seconds(v)) return name + "." + key + " takes seconds from 0 to 600";
      (key == "init_seconds"          ? next.init_seconds
       : key == "init_jitter_seconds" ? next.init_jitter_seconds
                                      : next.event_seconds) = v.get<double>();
      continue;
    }
    std::optional<AdFormat> format = AdFormatFromName(key);
    if (!format) return "unknown member " + name + "." + key;
    if (!NetworkServes(network, *format)) return "the " + name + " network has no " + key + " format";
    if (std::string why = ApplyFormat(v, next.formats[*format], name + "." + key); !why.empty()) return why;
  }
  behaviour = std::move(next);
  return "";
}

// "plain" is applied before the other members, which then refine the defaults. It resets both
// networks and the resume delay but keeps device_pause and seed. As above, the caller's behaviour
// changes only when everything passed.
std::string ApplyAdsChange(const Json& change, AdsBehaviour& behaviour) {
  if (!change.is_object()) return "ads takes an object";
  AdsBehaviour next = behaviour;
  if (change.contains("networks")) {
    if (change["networks"] != "plain") return "ads.networks takes \"plain\"";
    next.mediation = NetworkBehaviour::Defaults(AdNetworkKind::Mediation);
    next.admanager = NetworkBehaviour::Defaults(AdNetworkKind::AdManager);
    next.resume_seconds = 0;
  }
  for (auto& [key, v] : change.items()) {
    if (key == "networks") continue;
    if (std::optional<AdNetworkKind> network = AdNetworkFromName(key)) {
      if (std::string why = ApplyBehaviourChange(v, *network, next.Of(*network)); !why.empty()) return why;
    } else if (key == "resume_seconds") {
      if (!Seconds(v)) return "ads.resume_seconds takes seconds from 0 to 600";
      next.resume_seconds = v.get<double>();
    } else if (key == "device_pause") {
      if (!v.is_boolean()) return "ads.device_pause takes true or false";
      next.device_pause = v.get<bool>();
    } else if (key == "seed") {
      // The upper bound matters for the narrowing below: 4294967296 would become 0, which means
      // the run's own seed.
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > int64_t(UINT32_MAX))
        return "ads.seed takes a whole number from 0 (the run's own) to 4294967295";
      next.seed = uint32_t(v.get<int64_t>());
    } else {
      return "unknown member ads." + key;
    }
  }
  behaviour = std::move(next);
  return "";
}

// Checks the name alone, without the leading "ads."; values are checked when they are applied. For
// "mediation.all.fill" the network's prefix comes off, "all" is taken as the format and "fill" is
// looked up among the format members.
bool IsAdsField(std::string_view path) {
  for (std::string_view top : {"networks", "resume_seconds", "device_pause", "seed"})
    if (path == top) return true;
  for (AdNetworkKind network : {AdNetworkKind::Mediation, AdNetworkKind::AdManager}) {
    const std::string prefix = std::string(AdNetworkName(network)) + ".";
    if (!path.starts_with(prefix)) continue;
    std::string_view rest = path.substr(prefix.size());
    for (std::string_view member : kNetworkMembers)
      if (rest == member) return true;
    const size_t dot = rest.find('.');
    // A whole format, such as "mediation.rewarded", is no field: it takes an object, and an
    // override can give only a number, a boolean or text.
    if (dot == std::string_view::npos) return false;
    const std::string_view format = rest.substr(0, dot), member = rest.substr(dot + 1);
    std::optional<AdFormat> f = AdFormatFromName(format);
    if (format != "all" && !(f && NetworkServes(network, *f))) return false;
    // "fail" is left out for the same reason, as it takes an object or null.
    for (std::string_view known : kFormatMembers)
      if (member == known && known != "fail") return true;
    return false;
  }
  return false;
}

// Gives a value from base up to, but not including, base + spread: 1 and 0.5 give 1 to 1.5.
// Without a spread nothing is drawn, so the generator does not advance.
double Spread(double base, double spread, std::mt19937& random) {
  if (spread <= 0) return base;
  return base + std::uniform_real_distribution<double>(0, spread)(random);
}

// 0 and 1 are certain and use no draw, so moving a chance between one of them and a value in
// between shifts the later draws from the same generator.
bool Chance(double chance, std::mt19937& random) {
  if (chance <= 0) return false;
  if (chance >= 1) return true;
  return std::uniform_real_distribution<double>(0, 1)(random) < chance;
}

}  // namespace services
