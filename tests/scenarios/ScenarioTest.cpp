// Runs the built program's simulator on the committed scripts and checks the traces it writes.
#include "ScenarioHarness.h"

namespace {

using scenario::Outcome;
using scenario::ScenarioTest;

TEST_F(ScenarioTest, SmokeScriptRunsToAnOrderlyQuit) {
  Outcome r = Sim("smoke.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  ASSERT_FALSE(r.lines.empty());

  auto dumps = r.OfType("dump");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["label"], "started");
  EXPECT_EQ(dumps[0]["frame"], 30);
  EXPECT_FALSE(dumps[0]["scenes"].empty()) << "the program must have loaded a scene";
  EXPECT_EQ(dumps[1]["label"], "resumed");
  // 0.5 + 0 + 0.05 + 1 + 0.25 seconds of frames.
  EXPECT_EQ(dumps[1]["frame"], 30 + 3 + 60 + 15);

  // The return to the foreground shows the app-open advertisement, which covers the game at once.
  auto pauses = r.OfType("pause");
  ASSERT_EQ(pauses.size(), 3u);
  EXPECT_EQ(pauses[0]["paused"], true);
  EXPECT_EQ(pauses[0]["frame"], 33);
  EXPECT_EQ(pauses[1]["paused"], false);
  EXPECT_EQ(pauses[1]["frame"], 93);
  EXPECT_EQ(pauses[2]["paused"], true);
  EXPECT_EQ(pauses[2]["frame"], 94);

  ASSERT_EQ(r.OfType("quit").size(), 1u);
  EXPECT_EQ(r.lines.back()["type"], "quit");
  EXPECT_EQ(r.lines.back()["frame"], 108);

  // Clocks never run backwards and the simulated frame is exactly 1/60 s.
  for (size_t i = 1; i < r.lines.size(); ++i) EXPECT_GE(r.lines[i]["frame"], r.lines[i - 1]["frame"]);
  EXPECT_NEAR(r.lines.back()["rt"].get<double>(), 108 / 60.0, 1e-9);
}

TEST_F(ScenarioTest, SameScriptTwiceGivesIdenticalTraces) {
  Outcome first = Sim("smoke.json");
  Outcome second = Sim("smoke.json");
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_FALSE(first.trace.empty());
  EXPECT_EQ(first.trace, second.trace);
}

TEST_F(ScenarioTest, KillStopsAtOnceWithTheTraceFlushed) {
  Outcome r = Sim("killed.json");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(r.OfType("quit").empty());
  EXPECT_TRUE(r.OfType("pause").empty());
  auto dumps = r.OfType("dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["label"], "before kill");
  EXPECT_EQ(r.lines.back()["frame"], 30);
}

TEST_F(ScenarioTest, BadInputEndsWithStatusTwoAndAClearMessage) {
  struct Case {
    std::string script;
    std::string extra;
    std::string message;
  };
  const Case cases[] = {
      {"bad_step.json", "", R"(step 1 {"wait":"soon"}: "wait" takes a number of seconds)"},
      {"no_such_script.json", "", "cannot read the script"},
      // Both ad controllers in test mode: the MREC overlay and the collapsible banner would cover the
      // palette for the drag.
      {"theme_with_performers.json", "--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true",
       R"(step 2 {"theme":"Theme2"}: the stage still holds performers; a theme is chosen on an empty stage)"},
      {"smoke.json", "--set NotAnAssignment", "--set \"NotAnAssignment\" is not a key=value assignment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + " " + c.extra);
    Outcome r = Sim(c.script, c.extra);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
}

}  // namespace
