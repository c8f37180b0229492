// Stop signals in a child process: a run that ends within the grace period ends as it chose, one
// held in a read that never returns is ended by the signal after it, with a line saying why.
#include "app/StopSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/platform/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Ended {
  bool in_time = false;  // false: still running after the patience, then killed
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
  double seconds = 0;    // from the start to the end
};

// Runs `body` in a child whose stderr goes to `errors`, and waits for it at most `patience`.
template <class Body>
Ended RunChild(const std::filesystem::path& errors, Body body,
               std::chrono::seconds patience = std::chrono::seconds(30)) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(errors.c_str(), "w", stderr)) body();
    _exit(99);
  }
  Ended ended;
  int status = 0;
  while (Clock::now() - start < patience) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended.in_time = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended.in_time) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ended.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (WIFEXITED(status)) ended.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

// Blocks for good, as a read from a hung network disk does: a signal does not cut it short.
void ReadThatNeverReturns() {
  int fds[2];
  if (pipe(fds) != 0) return;
  char byte;
  while (read(fds[0], &byte, 1) < 0 && errno == EINTR) {
  }
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StopSignalsTest, ARunHeldInAReadIsEndedByTheSignalOnceTheGraceIsOver) {
  testutil::TempDir dir;
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const Ended ended = RunChild(dir / "errors.txt", [signal] {
      mixstage::StopSignals signals(0.3);
      kill(getpid(), signal);
      if (signals.received() != signal) _exit(98);
      ReadThatNeverReturns();
    });
    ASSERT_TRUE(ended.in_time) << "the run never ended";
    EXPECT_EQ(ended.signal, signal) << "exit status " << ended.exit_status;
    EXPECT_NE(
        ReadAll(dir / "errors.txt")
            .find(std::string(mixstage::StopSignals::Name(signal)) + " came 0.3 s ago and the program has not ended"),
        std::string::npos)
        << ReadAll(dir / "errors.txt");
  }
}

TEST(StopSignalsTest, ARunThatEndsWithinTheGraceEndsAsItChooses) {
  testutil::TempDir dir;
  const Ended ended = RunChild(dir / "errors.txt", [] {
    {
      mixstage::StopSignals signals(0.5);
      kill(getpid(), SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the orderly quit
    }
    // Long past the grace, with the handlers gone: nothing ends the process early.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    _exit(7);
  });
  ASSERT_TRUE(ended.in_time);
  EXPECT_EQ(ended.exit_status, 7);
  EXPECT_EQ(ReadAll(dir / "errors.txt"), "");
}

}  // namespace
