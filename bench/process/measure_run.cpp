// Runs a program and writes what it cost once it has ended, from the kernel's own accounting
// (wait4): its peak resident memory and the CPU time of all its threads. For the whole-process
// figures of bench/process.sh and bench/window.sh.
//
//   measure_run OUT PROGRAM [ARGS...]
//
// OUT gets one line: "peak_rss_mb=<MB> cpu_s=<seconds> wall_s=<seconds> status=<exit status>".
// The program's own output goes where this one's goes; the exit status is the program's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_run OUT PROGRAM [ARGS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure_run: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("measure_run: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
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
