// How a simulated ad network behaves: how long it takes to start and to load each format, how often a
// load fills, which error a load fails with, whether showing fails, what an impression earns. The
// defaults fill every request after 300 ms; the simulator's "ads" step changes them during a run.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "services/ads/AdTypes.h"

namespace services {

struct FormatBehaviour {
  double fill = 1;            // chance that a load fills, 0 to 1
  double load_seconds = 0.3;  // from the load request to its answer
  std::optional<AdError> fail;  // every load fails with this error instead
  bool display_fails = false;   // showing fails (the advertisement is used up)
  bool answers_twice = false;   // a faulty network: every answer and event of the format comes twice
  int64_t revenue_micros = 1500;
};

struct NetworkBehaviour {
  double init_seconds = 0.2;
  std::map<AdFormat, FormatBehaviour> formats;  // one entry per format the network serves

  // The defaults of a network.
  static NetworkBehaviour Defaults(AdNetworkKind network);
  // The behaviour of a format the network serves (the default one for any other).
  const FormatBehaviour& Of(AdFormat format) const;
};

// Applies a change written as
//   {"init_seconds": s, "<format>" or "all": {"fill": 0..1, "load_seconds": s,
//    "fail": {"code": n, "message": "..."} or null, "display_fails": bool, "answers_twice": bool,
//    "revenue_micros": n}}
// to `behaviour`. Returns "" or what is wrong (nothing is changed then).
std::string ApplyBehaviourChange(const nlohmann::json& change, AdNetworkKind network, NetworkBehaviour& behaviour);

}  // namespace services
