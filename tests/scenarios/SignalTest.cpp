// SIGTERM or SIGINT in the middle of a run ends it as a quit: the records are saved, the trace is whole
// to its last line, and the program exits with status 0, headless and simulated alike.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ScenarioHarness.h"

namespace scenario {
namespace {

using Clock = std::chrono::steady_clock;
// Generous: a loaded machine or a sanitizer build starts slowly, and this is a bound, not a goal.
constexpr auto kPatience = std::chrono::seconds(120);

// Starts the program with `args`, its output going to `output` (made empty first, so nothing old is
// read as its output); returns its process id.
pid_t Start(const std::vector<std::string>& args, const fs::path& output) {
  std::ofstream{output, std::ios::trunc};
  const pid_t child = fork();
  if (child != 0) return child;
  std::vector<char*> argv{const_cast<char*>(MIXSTAGE_BIN)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (freopen(output.c_str(), "w", stdout)) dup2(fileno(stdout), STDERR_FILENO);
  execv(MIXSTAGE_BIN, argv.data());
  _exit(127);
}

// Waits until `ready` holds (true) or the patience runs out (false).
template <class Ready>
bool WaitFor(Ready ready) {
  for (auto end = Clock::now() + kPatience; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    if (ready()) return true;
  return false;
}

// The exit status of the child once it ended by itself; -1 when it was killed or did not end in time.
int Finish(pid_t child) {
  int status = 0;
  if (!WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; })) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the store holds a user record of text.
bool UserRecordStored(const fs::path& store) {
  sqlite3* db = nullptr;
  sqlite3_stmt* read = nullptr;
  bool stored =
      sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT kind FROM prefs WHERE key = 'UserData';", -1, &read, nullptr) == SQLITE_OK &&
      sqlite3_step(read) == SQLITE_ROW && sqlite3_column_int(read, 0) == 2;
  sqlite3_finalize(read);
  sqlite3_close(db);
  return stored;
}

TEST_F(ScenarioTest, ASignalEndsASimulatedRunAsAQuitWithTheTraceWhole) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path script = work_ / "long.json", trace = work_ / "signal.jsonl", data = work_ / "signal-data";
    fs::remove_all(data);
    fs::remove(trace);
    // Started once the home scene is up (1.7 s): before it the player's records do not exist, and a
    // signal that landed in the loading scene would find nothing to save.
    std::ofstream(script) << R"([{"wait": 2.5}, {"dump": "started"}, {"wait": 3600}, {"dump": "never"}])";
    const pid_t child = Start({"sim", "--script", script, "--trace", trace, "--data-dir", data}, work_ / "out.txt");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(trace).find("\"label\":\"started\"") != std::string::npos; }))
        << ReadFile(work_ / "out.txt");
    kill(child, signal);
    EXPECT_EQ(Finish(child), 0) << ReadFile(work_ / "out.txt");
    std::vector<Json> lines;
    std::istringstream text(ReadFile(trace));
    for (std::string line; std::getline(text, line);) {
      lines.push_back(Json::parse(line, nullptr, false));
      ASSERT_FALSE(lines.back().is_discarded()) << "a torn trace line: " << line.substr(0, 200);
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back()["type"], "quit");
    bool signalled = false, saved_after = false;
    for (const Json& line : lines) {
      signalled |= line["type"] == "signal" && line["signal"] == (signal == SIGTERM ? "SIGTERM" : "SIGINT");
      saved_after |= signalled && line["type"] == "pref" && line["key"] == "UserData";
      EXPECT_NE(line.value("label", ""), "never");
    }
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(saved_after) << "the quit did not save the records";
    EXPECT_TRUE(UserRecordStored(data / "prefs.sqlite"));
  }
}

// The desktop program's trace is there to be read while the program runs: the stage's view record shows
// up before the program ends, and the trace is whole, down to the quit, after the signal.
TEST_F(ScenarioTest, ASignalEndsAHeadlessRunAsAQuitWithItsTraceWhole) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path output = work_ / "headless.txt", data = work_ / "headless-data", trace = work_ / "headless.jsonl";
    fs::remove_all(data);
    fs::remove(trace);
    // The stage at once: the records exist from the first frame (during the loading scene there are none yet).
    const pid_t child =
        Start({"--headless", "--seconds", "3600", "--data-dir", data, "--set", "Stage.Theme=Theme1", "--trace", trace},
              output);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(output).find("MixStage: running") != std::string::npos; }))
        << ReadFile(output);
    ASSERT_TRUE(WaitFor([&] {
      return ReadFile(trace).find(R"("type":"view","name":"ScreenInGame","showing":true)") != std::string::npos;
    })) << ReadFile(output);
    kill(child, signal);
    EXPECT_EQ(Finish(child), 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find(signal == SIGTERM ? "MixStage: SIGTERM, quitting" : "MixStage: SIGINT, quitting"),
              std::string::npos)
        << ReadFile(output);
    EXPECT_TRUE(UserRecordStored(data / "prefs.sqlite"));
    std::vector<Json> lines;
    std::istringstream text(ReadFile(trace));
    for (std::string line; std::getline(text, line);) {
      lines.push_back(Json::parse(line, nullptr, false));
      ASSERT_FALSE(lines.back().is_discarded()) << "a torn trace line: " << line.substr(0, 200);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "quit");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const Json& l) { return l["type"] == "pref" && l["key"] == "UserData"; }));
  }
}

}  // namespace
}  // namespace scenario
