// Device facts in a browser: the identifier is the one the page keeps in its storage (handed over as
// the override; a random one for this run when there is none), and the network is what the browser
// says of itself (navigator.onLine: false only when it knows it is offline).
#include <emscripten.h>

#include <cstdio>
#include <random>

#include "engine/platform/Device.h"

namespace engine {
namespace {

// What follows is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, BrowserOnline, (), { return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; });
// clang-format on

std::string RandomId() {
  std::random_device source;  // the browser's crypto.getRandomValues
  char text[33] = {};
  for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", unsigned(source()));
  return text;
}

}  // namespace

Device::Device(std::string id_override) : id_(id_override.empty() ? RandomId() : std::move(id_override)) {}

Reachability Device::reachability() const {
  if (reachability_override_) return *reachability_override_;
  return BrowserOnline() ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
}

}  // namespace engine
