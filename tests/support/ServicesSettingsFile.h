// A valid services.json for tests, with the remote-configuration address of the test's choosing.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// Builds a complete settings document in memory, which a test can alter before the second function
// saves it; the key comes to 86 characters, 80 repeated and 6 more.
inline nlohmann::json ValidServicesSettings(const std::string& remote_address = "") {
  return {
      {"mediation",
       {{"sdk_key", std::string(80, 'k') + "abc-_9"},
        {"interstitial_unit", "0123456789abcdef"},
        {"rewarded_unit", "1123456789abcdef"},
        {"banner_unit", "2123456789abcdef"},
        {"mrec_unit", "3123456789abcdef"}}},
      {"admanager",
       {{"app_open_unit", "test/app_open"},
        {"interstitial_unit", "test/interstitial"},
        {"banner_unit", "test/banner"},
        {"native_unit", "test/native"}}},
      {"remote_config", {{"address", remote_address}, {"timeout_seconds", 2}, {"max_bytes", 4096}}},
      {"store_page", "market://details?id=test.app"},
  };
}

// The folder must exist, since opening the stream does not create it. The unnamed stream closes at
// the end of its statement, so the file is complete when its path is returned.
inline std::filesystem::path WriteServicesSettings(const std::filesystem::path& folder, const nlohmann::json& doc) {
  std::filesystem::path file = folder / "services.json";
  std::ofstream(file) << doc.dump(2);
  return file;
}

}  // namespace testing_support
