#include "app/StopSignals.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace mixstage {
namespace {

// A signal handler can only reach static storage: the flag, and the semaphore that wakes the
// watchdog (posting one is safe in a handler).
volatile sig_atomic_t g_received = 0;
sem_t g_wake;
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void Note(int signal) {
  g_received = signal;
  sem_post(&g_wake);
}

}  // namespace

StopSignals::StopSignals(double grace_seconds) : grace_seconds_(grace_seconds) {
  g_received = 0;
  sem_init(&g_wake, 0, 0);
  // The watchdog takes no signal itself: they go to the frame loop's thread.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  watchdog_ = std::thread([this] { Watch(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  struct sigaction action = {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal gets the default action: the process ends
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ended_.notify_all();
  sem_post(&g_wake);
  watchdog_.join();
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  sem_destroy(&g_wake);
}

void StopSignals::Watch() {
  while (sem_wait(&g_wake) != 0 && errno == EINTR) {
  }
  std::unique_lock lock(mutex_);
  if (ending_) return;
  const auto grace = std::chrono::duration<double>(grace_seconds_);
  if (ended_.wait_for(lock, grace, [this] { return ending_; })) return;
  // The run did not end in time: end it as the signal would have without us. Its handler was reset
  // when it arrived, so sending it again takes the default action.
  const int signal = g_received;
  char line[200];
  const int n = std::snprintf(line, sizeof line,
                              "mixstage: %s came %g s ago and the program has not ended (a file read that does not "
                              "return?); ending it now\n",
                              Name(signal), grace_seconds_);
  if (n > 0) (void)!::write(STDERR_FILENO, line, size_t(n));
  ::kill(::getpid(), signal);
  // Should the signal be held off somewhere, the end comes all the same.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::_exit(128 + signal);
}

int StopSignals::received() const { return g_received; }

const char* StopSignals::Name(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

}  // namespace mixstage
