// The scenario harness: runs the built program's simulator on a committed script with a fresh data
// folder and reads back the trace it writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace scenario {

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

// The records of `type` whose fields include every member of `match`.
inline std::vector<Json> Where(const Outcome& r, const std::string& type, const Json& match = Json::object()) {
  std::vector<Json> out;
  for (const Json& l : r.OfType(type)) {
    bool all = true;
    for (auto& [key, value] : match.items()) all = all && l.contains(key) && l[key] == value;
    if (all) out.push_back(l);
  }
  return out;
}

// The first dump labelled `label`, kept by the outcome; an empty object (and a test failure) when
// there is none.
inline const Json& DumpLabelled(const Outcome& run, const std::string& label) {
  for (const Json& d : run.lines)
    if (d["type"] == "dump" && d.value("label", "") == label) return d;
  ADD_FAILURE() << "no dump " << label;
  static const Json none = {{"node", Json::object()}};
  return none;
}

// The node at a path of child names ("_midiPositions/3/3") below a dumped node; "" is the node itself.
// Null when a name is missing.
inline const Json* ChildAt(const Json& node, const std::string& path) {
  const Json* at = &node;
  for (size_t from = 0; at && from < path.size();) {
    const size_t to = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, to - from);
    const Json* next = nullptr;
    if (at->contains("children"))
      for (const Json& c : at->at("children"))
        if (c["name"] == name) next = &c;
    at = next;
    from = to + 1;
  }
  return at;
}

// A reflected field of the component of class `type` on a dumped node; null when either is missing.
inline Json ComponentField(const Json* node, const std::string& type, const std::string& field) {
  if (!node || !node->contains("components")) return nullptr;
  for (const Json& c : node->at("components"))
    if (c["type"] == type) return c["fields"].value(field, Json());
  return nullptr;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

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
  // two runs see the same world), or on the previous run's data folder. The stage opens on Theme1
  // at once (the direct start) unless `extra` names a theme; SimFromStart runs the whole start-up.
  Outcome Sim(const std::string& script, const std::string& extra = "", bool fresh_data = true) {
    const bool names_theme = extra.find("Stage.Theme") != std::string::npos;
    return Run(script, names_theme ? extra : "--set Stage.Theme=Theme1 " + extra, fresh_data);
  }
  // The loading scene, the home screen and everything after, as a player starts the game.
  Outcome SimFromStart(const std::string& script, const std::string& extra = "", bool fresh_data = true) {
    return Run(script, extra, fresh_data);
  }

 private:
  Outcome Run(const std::string& script, const std::string& extra, bool fresh_data) {
    fs::path data = work_ / "data";
    if (fresh_data) fs::remove_all(data);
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

 protected:
  fs::path work_;
};

}  // namespace scenario
