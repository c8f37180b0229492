// Runs the built program's simulator on the committed scripts and checks the traces it writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string trace;  // the file's bytes
  std::string errors;
  std::vector<Json> lines;

  std::vector<Json> OfType(std::string_view type) const {
    std::vector<Json> out;
    for (auto& l : lines)
      if (l["type"] == type) out.push_back(l);
    return out;
  }
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class ScenarioTest : public ::testing::Test {
 protected:
  ScenarioTest() {
    // Unique per test process: other build trees may run the same tests at the same time.
    std::string pattern = (fs::temp_directory_path() / "mixstage-scenario-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
    work_ = pattern;
  }
  ~ScenarioTest() override { fs::remove_all(work_); }

  // Runs `mixstage sim` on a committed script with a fresh data folder (always at the same path, so
  // two runs see the same world).
  Outcome Sim(const std::string& script, const std::string& extra = "") {
    fs::path data = work_ / "data";
    fs::remove_all(data);
    fs::path trace = work_ / "trace.jsonl";
    fs::path errors = work_ / "stderr.txt";
    fs::remove(trace);
    std::string command = std::string("'") + MIXSTAGE_BIN + "' sim --script " +
                          Quote(fs::path(MIXSTAGE_SCENARIOS) / script) + " --trace " + Quote(trace) + " --data-dir " +
                          Quote(data) + " --device-id scenario-device --seed 11 " + extra + " 2> " + Quote(errors);
    int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.trace = ReadFile(trace);
    run.errors = ReadFile(errors);
    std::istringstream lines(run.trace);
    for (std::string line; std::getline(lines, line);) {
      Json j = Json::parse(line, nullptr, false);
      EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
      if (j.is_discarded()) continue;
      EXPECT_TRUE(j.contains("frame") && j.contains("t") && j.contains("rt") && j.contains("type")) << line;
      run.lines.push_back(j);
    }
    return run;
  }

  fs::path work_;
};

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

  auto pauses = r.OfType("pause");
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0]["paused"], true);
  EXPECT_EQ(pauses[0]["frame"], 33);
  EXPECT_EQ(pauses[1]["paused"], false);
  EXPECT_EQ(pauses[1]["frame"], 93);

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
