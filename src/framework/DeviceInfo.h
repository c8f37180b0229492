// Facts about the device the game runs on: screen shape, build platform, network reachability,
// local addresses and a device identifier fixed by its first reading on an installation. Reads the
// current engine's device; frame-loop thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/EngineLocal.h"

namespace Framework {

class DeviceInfo {
 public:
  // Long screen side / short side >= 2.0 (pixel sizes as floats).
  static bool IsTallPhone();
  // Long side / short side <= 1.775 (a square screen too).
  static bool IsIpad();
  static constexpr bool IsAndroid = true;
  static constexpr bool IsIOS = false;
  static constexpr bool IsWebGL = false;
  static constexpr bool IsDevelopment = false;
  static constexpr bool IsNoTracking = false;

  // Any network reachability: carrier data or a local network.
  static bool HasInternet();
  // The IPv4 addresses (dotted) of this host's name as the system resolver gives them, in its order.
  static std::vector<std::string> GetLocalIPAddress();
  // The identifier stored under "didu", else the platform's, stored there by this first reading.
  static std::string GetUDID();
  // Asks the system for its Wi-Fi settings screen.
  static void OpenDeviceWifiSetting();

  // Forgets the cached identifier, as a fresh start of the program would.
  static void ForgetCachedUDID() { _deviceUDID->clear(); }

 private:
  // The current engine's cached identifier.
  static inline engine::EngineLocal<std::string> _deviceUDID;
};

}  // namespace Framework
