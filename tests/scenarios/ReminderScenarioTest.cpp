// Monthly reminders in whole-program runs: the schedule of a first start and of later starts on the
// same data folder, deliveries inside a run, opening from a reminder, and the real program delivering
// one to the desktop's notification service or to its log.
#include <cstdlib>
#include <fstream>
#include <map>

#include "ScenarioHarness.h"
#include "support/PrivateSessionBus.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;

// Keeps the trace's own order, so a caller may index the result as first, second and so on in
// time.
std::vector<Json> Notifications(const Outcome& run, const char* kind) {
  std::vector<Json> out;
  for (const Json& n : run.OfType("notification"))
    if (n["kind"] == kind) out.push_back(n);
  return out;
}

// Scheduled reminders per day of the month ("2026-01-07" -> 2).
std::map<std::string, int> PerDay(const Outcome& run) {
  // A day without reminders gets no entry, so comparing the whole map also proves that no other
  // day was scheduled.
  std::map<std::string, int> days;
  for (const Json& n : Notifications(run, "scheduled")) ++days[n["delivery"].get<std::string>().substr(0, 10)];
  return days;
}

class ReminderScenarioTest : public ScenarioTest {
 protected:
  // The real program, headless, for a few seconds on this test's data folder; its stderr.
  std::string Play(const std::string& clock, double seconds) {
    const scenario::fs::path errors = work_ / "play.txt";
    const std::string command = std::string("'") + MIXSTAGE_BIN + "' --headless --set Stage.Theme=Theme1 --seconds " +
                                std::to_string(seconds) + " --data-dir " + scenario::Quote(work_ / "data") +
                                " --set 'Clock.Now=" + clock + "' 2> " + scenario::Quote(errors) + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << scenario::ReadFile(errors);
    return scenario::ReadFile(errors);
  }
  std::string Reminders() {
    const scenario::fs::path out = work_ / "reminders.txt";
    const std::string command = std::string("'") + MIXSTAGE_BIN + "' reminders --data-dir " +
                                scenario::Quote(work_ / "data") + " > " + scenario::Quote(out);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return scenario::ReadFile(out);
  }
};

TEST_F(ReminderScenarioTest, TheFirstStartOfEachMonthSchedulesItAndLaterStartsLeaveItAlone) {
  Outcome first = Sim("reminders_start.json", "--set 'Clock.Now=2026-01-28 10:30'");
  ASSERT_EQ(first.status, 0) << first.errors;
  // Wednesday 28 to Friday 30 twice a day, Saturday 31 four times.
  EXPECT_EQ(PerDay(first),
            (std::map<std::string, int>{{"2026-01-28", 2}, {"2026-01-29", 2}, {"2026-01-30", 2}, {"2026-01-31", 4}}));
  for (const Json& n : Notifications(first, "scheduled")) EXPECT_EQ(n["title"], "MixStage");

  Outcome again = Sim("reminders_start.json", "--set 'Clock.Now=2026-01-30 08:00'", false);
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_TRUE(Notifications(again, "scheduled").empty());
  EXPECT_TRUE(Notifications(again, "cancelled_all").empty());
  const std::string pending = Reminders();
  EXPECT_NE(pending.find("6 reminders pending"), std::string::npos) << pending;
  EXPECT_EQ(pending.find("2026-01-29"), std::string::npos) << "what came due while closed is dropped";

  Outcome february = Sim("reminders_start.json", "--set 'Clock.Now=2026-02-27 09:00'", false);
  ASSERT_EQ(february.status, 0) << february.errors;
  EXPECT_EQ(Notifications(february, "cancelled_all").size(), 1u);
  EXPECT_EQ(PerDay(february), (std::map<std::string, int>{{"2026-02-27", 2}, {"2026-02-28", 4}}));
  const std::string replaced = Reminders();
  EXPECT_NE(replaced.find("6 reminders pending"), std::string::npos) << replaced;
  EXPECT_EQ(replaced.find("2026-01-"), std::string::npos) << replaced;
}

// The list is for a terminal: texts from the schedule can neither move the cursor, retitle the window
// nor cut a line short; every control character shows as an escape, a backslash as two.
TEST_F(ReminderScenarioTest, TheListShowsControlCharactersAsEscapesNeverRaw) {
  scenario::fs::create_directories(work_ / "data" / "Notifications");
  std::ofstream(work_ / "data" / "Notifications" / "schedule.json")
      << R"({"next_id": 2, "displayed": [], "pending": [{"id": 1, "delivery": "2026-01-07 12:00:00",
           "group": "daily\u001b[2J", "title": "Mix\u001b]0;owned\u0007Stage",
           "body": "before\u0000after \u009b31m red \\ caf\u00e9", "small_icon": "", "large_icon": ""}]})";
  const std::string listed = Reminders();
  EXPECT_EQ(listed.substr(listed.find('\n') + 1),
            "    1  2026-01-07 12:00:00  daily\\x1b[2J Mix\\x1b]0;owned\\x07Stage: before\\x00after \\u009b31m red "
            "\\\\ caf\xc3\xa9\n");
  for (char c : listed) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

TEST_F(ReminderScenarioTest, DueRemindersAreDeliveredInTheRunAndOpeningFromOneClearsThem) {
  Outcome run = Sim("reminders_due.json", "--set 'Clock.Now=2026-01-07 11:59:58'");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<Json> delivered = Notifications(run, "delivered");
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0]["delivery"], "2026-01-07 12:00:00");
  EXPECT_EQ(delivered[0]["via"], "log");
  EXPECT_EQ(delivered[1]["delivery"], "2026-01-07 21:00:00");
  bool logged = false;
  for (const Json& l : run.OfType("log"))
    logged = logged || l["text"] == "Notification: MixStage: " + delivered[0]["body"].get<std::string>();
  EXPECT_TRUE(logged);

  Outcome opened = Sim("reminders_start.json",
                       "--set 'Clock.Now=2026-01-07 21:05' --set NotificationService.openedFrom=" +
                           std::to_string(delivered[1]["id"].get<int>()),
                       false);
  ASSERT_EQ(opened.status, 0) << opened.errors;
  EXPECT_EQ(Notifications(opened, "dismissed").size(), 1u);
  EXPECT_TRUE(Notifications(opened, "scheduled").empty());
}

TEST_F(ReminderScenarioTest, TheRealProgramDeliversAReminderToTheLogWithoutANotificationService) {
  // No session bus for the program: the delivery goes to its log.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before the variable is removed, because the pointer from getenv may not stay valid
  // after that.
  const std::string previous = saved ? saved : "";
  // The program started by std::system inherits this process's environment, so the change has to
  // be made here.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string log = Play("2026-01-07 11:59:58", 4);
  // Restored before the checks, so later tests in this process find the bus again whatever the
  // outcome.
  if (!previous.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  EXPECT_NE(log.find("Notification: MixStage: "), std::string::npos) << log;
  const std::string pending = Reminders();
  // At 11:59 every weekend day keeps three reminders: 18 weekdays x 2 + 7 weekend days x 3, less the one shown.
  EXPECT_NE(pending.find("56 reminders pending"), std::string::npos) << pending;
  EXPECT_EQ(pending.find("2026-01-07 12:00:00"), std::string::npos) << pending;
}

TEST_F(ReminderScenarioTest, TheRealProgramDeliversAReminderToTheDesktopsNotificationService) {
  // Declared before the run and kept to the end of the test, so the bus is there while the program
  // delivers and when its calls are read.
  testing_support::PrivateSessionBus bus(NOTIFICATION_SERVER, work_ / "calls.txt");
  // A machine that cannot start a private bus skips the test instead of failing it.
  if (!bus.ok()) GTEST_SKIP() << bus.why();
  // Four seconds from 20:59:58 pass 21:00:00 and end well before another reminder, hence exactly
  // one call.
  const std::string log = Play("2026-01-07 20:59:58", 4);
  const std::vector<std::string> calls = bus.Calls();
  ASSERT_EQ(calls.size(), 1u) << log;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(calls[0].rfind("notify MixStage | MixStage | ", 0), 0u) << calls[0];
  EXPECT_NE(calls[0].find(" | daily"), std::string::npos) << calls[0];
  EXPECT_EQ(log.find("Notification: MixStage: "), std::string::npos) << "shown on the desktop, not logged";
  // A reminder shown on the desktop leaves the pending list just as a logged one does.
  EXPECT_EQ(Reminders().find("2026-01-07 21:00:00"), std::string::npos);
}

}  // namespace
