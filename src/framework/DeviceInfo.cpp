// Device facts from the engine's device, preference store and the system resolver.
#include "framework/DeviceInfo.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemActions.h"

namespace Framework {
namespace {

// Answers device questions from the current engine's device, the preference store and the host's
// resolver. The shape tests share AspectRatio, and GetUDID goes through three sources in order:
// the cached string, the stored preference, then the platform, whose answer is written back to
// both.
constexpr const char* kUdidKey = "didu";
constexpr const char* kWifiSettings = "android.settings.WIFI_SETTINGS";

float AspectRatio() {
  const engine::Device& device = engine::Engine::Current().device();
  const float w = float(device.screen_width()), h = float(device.screen_height());
  const float shorter = std::min(w, h), longer = std::max(w, h);
  // A zero side gives 1.0, which IsIpad accepts and IsTallPhone does not.
  return shorter > 0 ? longer / shorter : 1.0f;
}

}  // namespace

bool DeviceInfo::IsTallPhone() { return AspectRatio() >= 2.0f; }

// The limit lies just under 16:9 (1.778), so 1920 x 1080 is excluded while 4:3 (1.333) passes.
bool DeviceInfo::IsIpad() { return AspectRatio() <= 1.775f; }

bool DeviceInfo::HasInternet() {
  return engine::Engine::Current().device().reachability() != engine::Reachability::NotReachable;
}

std::vector<std::string> DeviceInfo::GetLocalIPAddress() {
  std::vector<std::string> out;
  char host[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminator even if the name is truncated.
  if (gethostname(host, sizeof host - 1) != 0) return out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    // The lookup asks for any family, so other entries such as IPv6 are dropped here.
    if (a->ai_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) out.emplace_back(text);
  }
  freeaddrinfo(found);
  return out;
}

std::string DeviceInfo::GetUDID() {
  // A reference to the cache itself, so the assignments below fill it for later calls.
  std::string& udid = *_deviceUDID;
  if (!udid.empty()) return udid;
  engine::Engine& engine = engine::Engine::Current();
  udid = engine.prefs().GetString(kUdidKey, "");
  if (udid.empty()) {
    udid = engine.device().unique_identifier();
    engine.prefs().SetString(kUdidKey, udid);
  }
  return udid;
}

void DeviceInfo::OpenDeviceWifiSetting() {
  engine::SystemActions::Of(engine::Engine::Current()).OpenSystemSettings(kWifiSettings);
}

}  // namespace Framework
