// A save interrupted by SIGKILL leaves the old record or the new one, never a torn one: a child process
// (this test program, re-run with an environment flag) saves over and over until the parent kills it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "game/data/SaveFixture.h"

extern char** environ;

using namespace save_testing;

namespace {

// "<data folder>;<save type number>;<pipe fd>": set only in the child.
constexpr const char* kChildFlag = "MIXSTAGE_SAVE_CRASH_CHILD";
constexpr int kSavesBeforeReady = 20;

// One engine with the data manager and a user record on `folder`.
struct SaveRun {
  engine::Engine engine;
  DataManager* manager = nullptr;
  UserData* user = nullptr;

  SaveRun(const std::filesystem::path& folder, ESaveType type) : engine(engine::EngineConfig{folder.string(), kDeviceId}) {
    engine.scenes().Register("Save", [this, type](engine::Scene& scene) {
      engine::Node* root = scene.CreateRoot("Managers");
      manager = root->AddComponent<DataManager>();
      manager->SaveType = type;
      user = root->AddComponent<UserData>();
      manager->GameDatasList.emplace_back(user);
    });
    engine.scenes().LoadScene("Save");
  }
};

// The child: changes the record of varying length and saves it, forever. The list always holds either
// nothing or one Theme1 entry with the sounds 1..k, so any torn or mixed record is detectable.
TEST(SaveCrashChild, SavesUntilKilled) {
  const char* flag = std::getenv(kChildFlag);
  if (!flag) GTEST_SKIP() << "runs only as the child of the crash test";
  std::stringstream in(flag);
  std::string folder, type, fd;
  std::getline(in, folder, ';');
  std::getline(in, type, ';');
  std::getline(in, fd, ';');
  engine::Log::SetPrintToStderr(false);
  SaveRun run(folder, static_cast<ESaveType>(std::stoi(type)));
  for (long i = 1;; ++i) {
    int n = int(i % 120);
    if (n == 0)
      run.user->NewData();
    else
      run.user->UnlockSoundItem(n, ThemeEnum::Theme1);
    if (i == kSavesBeforeReady) (void)!::write(std::stoi(fd), "R", 1);
  }
}

class SaveCrash : public ::testing::TestWithParam<ESaveType> {
 protected:
  TempFolder folder;

  // Starts the child and returns its id once it has saved a few times; -1 on failure.
  pid_t StartChild() {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::string flag = std::string(kChildFlag) + "=" + folder.path().string() + ";" +
                       std::to_string(int(GetParam())) + ";" + std::to_string(fds[1]);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(flag.data());
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=SaveCrashChild.SavesUntilKilled";
    char* argv[] = {const_cast<char*>("test_game"), filter.data(), nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execve("/proc/self/exe", argv, env.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    char ready = 0;
    bool ok = pid > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(fds[0], &ready, 1) == 1 && ready == 'R';
    ::close(fds[0]);
    if (!ok && pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    return pid;
  }
};

INSTANTIATE_TEST_SUITE_P(Save, SaveCrash, ::testing::Values(ESaveType::Preferences, ESaveType::File),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

TEST_P(SaveCrash, AKilledProcessLeavesAnIntactRecordEveryTime) {
  engine::Log::SetPrintToStderr(false);
  std::mt19937 random(20261223);
  for (int round = 0; round < 100; ++round) {
    pid_t child = StartChild();
    ASSERT_GT(child, 0) << "round " << round << ": the child did not start saving";
    ::usleep(std::uniform_int_distribution<int>(0, 4000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself";

    engine::LogCapture log;
    SaveRun check(folder.path(), GetParam());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << "round " << round << ": " << log.lines()[0].text;
    const auto& list = check.user->GetUserSaveData()->UnlockedThumbSoundList;
    ASSERT_LE(list.size(), 1u) << "round " << round;
    if (list.empty()) continue;
    EXPECT_EQ(list[0].Theme, ThemeEnum::Theme1);
    for (size_t i = 0; i < list[0].UnlockedSound.size(); ++i)
      ASSERT_EQ(list[0].UnlockedSound[i], int(i + 1)) << "round " << round;
  }
}

}  // namespace
