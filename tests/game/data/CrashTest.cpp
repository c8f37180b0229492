// A save interrupted by SIGKILL leaves the old record or the new one, never a torn one: a child process
// (save_crash_child) saves over and over until the test kills it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "game/data/SaveCrashRun.h"
#include "game/data/SaveFixture.h"

using namespace save_testing;

namespace {

// Forks a child that keeps saving into one data folder, kills it after a random delay, then loads
// that folder with an engine in the test process. The folder lasts for all rounds, so each child
// starts from whatever the previous kill left. A pipe tells the parent when saving is under way,
// so the kill lands among saves and not during start-up.
class SaveCrash : public ::testing::TestWithParam<ESaveType> {
 protected:
  TempFolder folder;

  // Starts the child and returns its id once it has saved a few times; -1 on failure.
  pid_t StartChild() {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::string type = std::to_string(int(GetParam())), fd = std::to_string(fds[1]), data = folder.path().string();
    char* argv[] = {const_cast<char*>(SAVE_CRASH_CHILD), data.data(), type.data(), fd.data(), nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(SAVE_CRASH_CHILD, argv);
      ::_exit(127);
    }
    ::close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    char ready = 0;
    // The parent has closed its own write end, so a child that dies early ends the pipe: poll
    // returns and read gives 0, without waiting the full ten seconds.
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
    // The message is evaluated only when the assertion fails, and then at least one line exists
    // for index 0.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << "round " << round << ": " << log.lines()[0].text;
    const auto& list = check.user->GetUserSaveData()->UnlockedThumbSoundList;
    ASSERT_LE(list.size(), 1u) << "round " << round;
    if (list.empty()) continue;
    EXPECT_EQ(list[0].Theme, ThemeEnum::Theme1);
    // The sounds must read 1, 2, 3 and so on, so a gap, a repeat or a changed order fails.
    for (size_t i = 0; i < list[0].UnlockedSound.size(); ++i)
      ASSERT_EQ(list[0].UnlockedSound[i], int(i + 1)) << "round " << round;
  }
}

}  // namespace
