// Runs a program and writes what it cost once it has ended, from the kernel's own accounting
// (wait4): its peak resident memory and the CPU time of all its threads. For the whole-process
// figures of bench/process.sh and bench/window.sh.
//
//   measure_run OUT PROGRAM [ARGS...]
//
// OUT gets one line: "peak_rss_mb=<MB> cpu_s=<seconds> wall_s=<seconds> status=<exit status>".
// The program's own output goes where this one's goes; the exit status is the program's. SIGTERM and
// SIGINT sent to this one are passed on to the program, which ends its run as a quit.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace {

volatile sig_atomic_t child_pid = 0;

void PassOn(int signal) {
  if (child_pid > 0) kill(child_pid, signal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_run OUT PROGRAM [ARGS...]\n");
    return 2;
  }
  // Held back until the child is known, so a signal that comes at once still reaches it.
  sigset_t stops, before;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigprocmask(SIG_BLOCK, &stops, &before);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure_run: fork");
    return 2;
  }
  if (child == 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    execvp(argv[2], argv + 2);
    std::perror("measure_run: exec");
    _exit(127);
  }
  child_pid = child;
  struct sigaction pass_on {};
  pass_on.sa_handler = PassOn;
  sigemptyset(&pass_on.sa_mask);
  sigaction(SIGTERM, &pass_on, nullptr);
  sigaction(SIGINT, &pass_on, nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  int status = 0;
  rusage usage{};
  pid_t waited;
  while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  if (waited < 0) {
    std::perror("measure_run: wait4");
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror("measure_run: cannot write the result");
    return 2;
  }
  // ru_maxrss is in kilobytes on Linux.
  std::fprintf(out, "peak_rss_mb=%.1f cpu_s=%.3f wall_s=%.2f status=%d\n", double(usage.ru_maxrss) / 1024.0, cpu, wall,
               code);
  std::fclose(out);
  return code;
}
