// How a simulated ad network behaves: how long it takes to start and to load each format (with a
// seeded spread), how often a load fills, which error a load fails with, how often showing fails,
// how long a loaded advertisement stays usable, how often a banner refreshes, how late its events
// reach their listeners and what an impression earns. The plain behaviour (the defaults here) fills
// every request after 300 ms, exactly, and keeps everything for ever; services.json describes the
// shipped networks, and the simulator's "ads" step changes either during a run.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "services/ads/AdTypes.h"

namespace services {

struct FormatBehaviour {
  double fill = 1;                 // chance that a load fills, 0 to 1
  double load_seconds = 0.3;       // from the load request to its answer, at least
  double load_jitter_seconds = 0;  // plus up to this much more, drawn for each load
  std::optional<AdError> fail;     // every load fails with this error instead
  bool display_fails = false;      // every show fails (the advertisement is used up)
  double display_fail_rate = 0;    // chance that a show fails, 0 to 1
  bool answers_twice = false;      // a faulty network: every answer and event of the format comes twice
  int64_t revenue_micros = 1500;
  double expire_seconds =
      0;  // full-screen formats: a loaded advertisement expires this long after it loaded (0: never)
  double refresh_seconds = 0;  // banners and MRECs: a new advertisement after this long on screen (0: never)
};

struct NetworkBehaviour {
  double init_seconds = 0.2;
  double init_jitter_seconds = 0;
  // Each event reaches its listeners up to this much later than it happened (drawn for each event;
  // one advertisement's events keep their order).
  double event_seconds = 0;
  std::map<AdFormat, FormatBehaviour> formats;  // one entry per format the network serves

  // The plain behaviour of a network.
  static NetworkBehaviour Defaults(AdNetworkKind network);
  // The behaviour of a format the network serves (the default one for any other).
  const FormatBehaviour& Of(AdFormat format) const;
};

// Applies a change written as
//   {"init_seconds": s, "init_jitter_seconds": s, "event_seconds": s,
//    "<format>" or "all": {"fill": 0..1, "load_seconds": s, "load_jitter_seconds": s,
//    "fail": {"code": n, "message": "..."} or null, "display_fails": bool, "display_fail_rate": 0..1,
//    "answers_twice": bool, "revenue_micros": n, "expire_seconds": s, "refresh_seconds": s}}
// to `behaviour`. Returns "" or what is wrong (nothing is changed then).
std::string ApplyBehaviourChange(const nlohmann::json& change, AdNetworkKind network, NetworkBehaviour& behaviour);

// Everything the simulated advertising world does besides the networks' own formats: the device's
// side of a full-screen advertisement and the seed of every draw.
struct AdsBehaviour {
  NetworkBehaviour mediation = NetworkBehaviour::Defaults(AdNetworkKind::Mediation);
  NetworkBehaviour admanager = NetworkBehaviour::Defaults(AdNetworkKind::AdManager);
  // The application hears that it is in the foreground again up to this long after a full-screen
  // advertisement went (drawn each time; 0: on the next frame).
  double resume_seconds = 0;
  // A full-screen advertisement stops the game's frames and game time until it closes, as the
  // advertisement's own screen does on a phone; otherwise the game only hears that it is paused.
  bool device_pause = false;
  // The seed of every draw; 0: the run's own (the simulator's --seed, a fresh one in the window).
  uint32_t seed = 0;

  NetworkBehaviour& Of(AdNetworkKind network) { return network == AdNetworkKind::Mediation ? mediation : admanager; }
};

// Applies {"networks": "plain", "mediation": {...}, "admanager": {...}, "resume_seconds": s,
// "device_pause": bool, "seed": n} (every member optional; "plain" first, then the rest) to
// `behaviour`. Returns "" or what is wrong (nothing is changed then).
std::string ApplyAdsChange(const nlohmann::json& change, AdsBehaviour& behaviour);

// Whether `path` ("mediation.all.fill", "device_pause") names a member ApplyAdsChange reads.
bool IsAdsField(std::string_view path);

// Seconds drawn from `base` plus up to `spread` more.
double Spread(double base, double spread, std::mt19937& random);
// True with probability `chance` (never drawn when it is 0 or 1, so plain behaviour draws nothing).
bool Chance(double chance, std::mt19937& random);

}  // namespace services
