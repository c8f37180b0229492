// The simulator's trace of save files: every record written to disk, named from the data folder, and
// the same bytes on every run of one script (records are stamped from the simulated clock).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Sim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/TempDir.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"

namespace {

using engine::Json;

// A data manager on the file back-end with the user record; saves on the pause of the script.
void StartSaveProgram(engine::Engine& e) {
  e.scenes().Register("Saves", [](engine::Scene& scene) {
    auto* user = scene.CreateRoot("UserData")->AddComponent<UserData>();
    auto* data = scene.CreateRoot("DataManager")->AddComponent<DataManager>();
    data->SaveType = ESaveType::File;
    data->GameDatasList.push_back(user);
  });
  e.scenes().LoadScene("Saves");
}

struct ScriptRun {
  int status;
  std::string trace;
};

ScriptRun RunScript(const testutil::TempDir& dir, const std::string& data) {
  std::ofstream(dir / "script.json") << R"([{"wait": 0.2}, {"pause": true}, {"pause": false}])";
  mixstage::SimOptions options;
  options.script = (dir / "script.json").string();
  options.trace = (dir / "trace.jsonl").string();
  options.data_dir = (dir / data).string();
  options.device_id = "sim-device";
  std::ostringstream errors;
  int status = mixstage::RunSimProgram(options, StartSaveProgram, errors);
  std::ifstream in(options.trace);
  std::stringstream text;
  text << in.rdbuf();
  return {status, text.str()};
}

TEST(SimSaveTraceTest, SaveFilesAreTracedByTheirPlaceInTheDataFolder) {
  engine::Log::SetPrintToStderr(false);
  testutil::TempDir dir;
  ScriptRun r = RunScript(dir, "data");
  ASSERT_EQ(r.status, 0);
  std::vector<Json> files;
  std::istringstream lines(r.trace);
  for (std::string line; std::getline(lines, line);)
    if (Json j = Json::parse(line); j["type"] == "file") files.push_back(j);
  // Created at start, then saved on the pause and on the quit.
  ASSERT_EQ(files.size(), 3u) << r.trace;
  for (auto& f : files) {
    EXPECT_EQ(f["path"], "Save/UserData.txt");
    EXPECT_GT(f["bytes"].get<int>(), 50);
  }
  EXPECT_EQ(files[0]["frame"], 0);
  EXPECT_EQ(files[1]["frame"], 12);
}

TEST(SimSaveTraceTest, TwoRunsOfOneScriptTraceTheSameBytes) {
  engine::Log::SetPrintToStderr(false);
  testutil::TempDir dir;
  auto record = [&dir] {
    std::ifstream in(dir / "data" / "Save" / "UserData.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  ScriptRun first = RunScript(dir, "data");
  std::string first_record = record();
  std::filesystem::remove_all(dir / "data");
  ScriptRun second = RunScript(dir, "data");
  ASSERT_EQ(first.status, 0);
  // The record holds its creation time; the simulated clock keeps it the same.
  EXPECT_FALSE(first_record.empty());
  EXPECT_EQ(first_record, record());
  EXPECT_EQ(first.trace, second.trace);
}

}  // namespace
