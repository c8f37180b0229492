// Delivery to the desktop: through a freedesktop notification service on a private session bus, and
// the log when there is no bus at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/platform/LocalClock.h"
#include "engine/platform/TempDir.h"
#include "services/notifications/DesktopNotifications.h"
#include "support/PrivateSessionBus.h"

using namespace services;

namespace {

TEST(DesktopNotificationsTest, ANotificationIsShownAndClosedThroughTheSessionService) {
  testutil::TempDir dir;
  testing_support::PrivateSessionBus bus(NOTIFICATION_SERVER, dir / "calls.txt");
  if (!bus.ok()) GTEST_SKIP() << bus.why();
  std::string why;
  std::unique_ptr<DesktopNotifications> desktop = ConnectDesktopNotifications("MixStage", why);
  ASSERT_TRUE(desktop) << why;
  Notification n;
  n.title = "MixStage";
  n.body = "The band is waiting";
  n.group = "daily";
  std::string error;
  const uint32_t id = desktop->Show(n, error);
  ASSERT_NE(id, 0u) << error;
  desktop->Close(id);
  // Text that is not UTF-8 (a designer file saved in another encoding) reaches the desktop mended.
  n.body = "caf\xe9 \xf0\x9f\x8e\xb5";
  EXPECT_NE(desktop->Show(n, error), 0u) << error;
  EXPECT_EQ(bus.Calls(), (std::vector<std::string>{"notify MixStage | MixStage | The band is waiting | daily",
                                                   "close " + std::to_string(id),
                                                   "notify MixStage | MixStage | caf? \xf0\x9f\x8e\xb5 | daily"}));
}

// A reminder's text is shown as it stands: a service that reads markup in bodies gets it as entities,
// one that shows bodies as plain text gets it as it is.
TEST(DesktopNotificationsTest, MarkupInATextIsShownAsTyped) {
  struct Case {
    const char* capabilities;
    const char* shown;
  };
  const Case cases[] = {
      {"body,body-markup", "&lt;b&gt;Rock&lt;/b&gt; &amp; &lt;a href=\"http://x\"&gt;roll&lt;/a&gt;"},
      {"body", "<b>Rock</b> & <a href=\"http://x\">roll</a>"},
  };
  testutil::TempDir dir;
  testing_support::PrivateSessionBus bus(NOTIFICATION_SERVER, dir / "calls.txt");
  if (!bus.ok()) GTEST_SKIP() << bus.why();
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capabilities);
    std::ofstream(dir / "calls.txt.caps") << c.capabilities;
    std::string why;
    std::unique_ptr<DesktopNotifications> desktop = ConnectDesktopNotifications("MixStage", why);
    ASSERT_TRUE(desktop) << why;
    Notification n;
    n.title = "MixStage";
    n.body = "<b>Rock</b> & <a href=\"http://x\">roll</a>";
    std::string error;
    ASSERT_NE(desktop->Show(n, error), 0u) << error;
    expected.push_back(std::string("notify MixStage | MixStage | ") + c.shown + " | ");
  }
  EXPECT_EQ(bus.Calls(), expected);
}

TEST(DesktopNotificationsTest, WithoutASessionBusNothingConnectsAndNoBusIsStarted) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string previous = saved ? saved : "";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string previous_runtime = runtime ? runtime : "";
  testutil::TempDir empty;
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", empty.path().c_str(), 1);
  std::string why;
  EXPECT_FALSE(ConnectDesktopNotifications("MixStage", why));
  EXPECT_EQ(why, "there is no session bus");
  if (!previous.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  if (previous_runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
  else setenv("XDG_RUNTIME_DIR", previous_runtime.c_str(), 1);
}

}  // namespace
