// Runs a program and writes what it cost once it has ended, from the kernel's own accounting
// (wait4): its peak resident memory, the CPU time of all its threads and the page faults it took.
// For the whole-process figures of bench/process.sh and bench/window.sh.
//
//   measure_run OUT [--stop-at FILE TEXT] PROGRAM [ARGS...]
//
// OUT gets one line: "peak_rss_mb=<MB> cpu_s=<seconds> wall_s=<seconds> minflt=<faults> majflt=<faults>
// status=<exit status> stopped=<0|1>". The program's own output goes where this one's goes; the exit
// status is the program's. SIGTERM and SIGINT sent to this one are passed on to the program, which ends
// its run as a quit. With --stop-at, the program gets SIGINT as soon as FILE (a trace it writes a line
// at a time) holds a line containing TEXT: a run measured up to a state it reaches, whatever program
// it is; `stopped` says whether that happened.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

volatile sig_atomic_t child_pid = 0;

void PassOn(int signal) {
  if (child_pid > 0) kill(child_pid, signal);
}

// Follows a file that another process appends whole lines to, a read at a time.
class LineWatch {
 public:
  LineWatch(const char* path, const char* text) : path_(path), text_(text) {}
  // Whether a complete line read so far holds the text.
  bool Seen() {
    if (!file_) file_ = std::fopen(path_, "rb");
    if (!file_) return false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) {
      pending_.append(chunk, n);
      for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        if (std::string_view(pending_).substr(0, end).find(text_) != std::string_view::npos) return true;
    }
    std::clearerr(file_);
    return false;
  }
  ~LineWatch() {
    if (file_) std::fclose(file_);
  }

 private:
  const char* path_;
  std::string text_;
  std::string pending_;
  FILE* file_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const char* usage_line = "usage: measure_run OUT [--stop-at FILE TEXT] PROGRAM [ARGS...]\n";
  if (argc < 3) {
    std::fprintf(stderr, "%s", usage_line);
    return 2;
  }
  int program = 2;
  const char* watch_file = nullptr;
  const char* watch_text = nullptr;
  if (std::strcmp(argv[2], "--stop-at") == 0) {
    if (argc < 6) {
      std::fprintf(stderr, "%s", usage_line);
      return 2;
    }
    watch_file = argv[3];
    watch_text = argv[4];
    program = 5;
  }
  // A trace left from an earlier run would stop this one at once.
  if (watch_file && std::remove(watch_file) != 0 && errno != ENOENT) {
    std::perror("measure_run: cannot remove the old trace");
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
    execvp(argv[program], argv + program);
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
  bool stopped = false;
  if (watch_file) {
    // Polled: the watch costs this process's CPU, never the program's.
    LineWatch watch(watch_file, watch_text);
    while ((waited = wait4(child, &status, WNOHANG, &usage)) == 0) {
      if (!stopped && watch.Seen()) {
        kill(child, SIGINT);
        stopped = true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (waited < 0 && errno == EINTR) waited = 0;
  } else {
    waited = 0;
  }
  if (waited == 0)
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
  std::fprintf(out, "peak_rss_mb=%.1f cpu_s=%.4f wall_s=%.2f minflt=%ld majflt=%ld status=%d stopped=%d\n",
               double(usage.ru_maxrss) / 1024.0, cpu, wall, usage.ru_minflt, usage.ru_majflt, code, stopped ? 1 : 0);
  std::fclose(out);
  return code;
}
