// Opening addresses: only an installed opener launches anything, and every request is reported.
#include "engine/platform/SystemActions.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// Calls OpenUrl first with no opener set, then with a stub that accepts https addresses and fails
// market ones. Requests gather in seen through on_request, addresses that reach the stub in
// opened, and warnings in the log capture.
TEST(SystemActionsTest, AddressesReachOnlyAnInstalledOpener) {
  engine::Engine engine;
  engine::SystemActions& actions = engine::SystemActions::Of(engine);
  std::vector<engine::SystemRequest> seen;
  actions.on_request.Subscribe(&seen, [&](const engine::SystemRequest& r) { seen.push_back(r); });
  engine::LogCapture log;
  EXPECT_FALSE(actions.OpenUrl("market://details?id=x"));
  EXPECT_TRUE(
      log.Has(engine::LogLevel::Warning, "Cannot open market://details?id=x: no system opener in this program"));

  std::vector<std::string> opened;
  // The opener returns whether it launched; the reason it leaves in error ends the logged warning.
  actions.url_opener = [&](const std::string& url, std::string& error) {
    opened.push_back(url);
    if (url.starts_with("market:")) {
      error = "no handler";
      return false;
    }
    return true;
  };
  EXPECT_TRUE(actions.OpenUrl("https://example.org/app"));
  EXPECT_FALSE(actions.OpenUrl("market://details?id=x"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/app", "market://details?id=x"}));
  // Three requests against two opened addresses: the call without an opener is reported too.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].launched);
  EXPECT_TRUE(seen[1].launched);
  EXPECT_FALSE(seen[2].launched);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Cannot open market://details?id=x: no handler"));
}

}  // namespace
