// A private D-Bus session bus with the stand-in notification service on it, for tests that deliver
// notifications to the desktop: the bus daemon and the service are started here and stopped with the
// object, and DBUS_SESSION_BUS_ADDRESS points at the bus meanwhile.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class PrivateSessionBus {
 public:
  // `server` is the stand-in service's program; `calls` the file it writes its calls to.
  PrivateSessionBus(const std::filesystem::path& server, const std::filesystem::path& calls) : calls_(calls) {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previous_ = old;
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    char line[512] = {};
    if (daemon && std::fgets(line, sizeof line, daemon)) address_ = Trimmed(line);
    if (daemon && std::fgets(line, sizeof line, daemon)) daemon_pid_ = std::atoi(line);
    if (daemon) pclose(daemon);
    if (address_.empty() || daemon_pid_ <= 0) {
      why_ = "dbus-daemon is not installed or did not start";
      return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    const std::string command = "'" + server.string() + "' '" + calls.string() + "' & echo $!";
    FILE* started = popen(command.c_str(), "r");
    if (started && std::fgets(line, sizeof line, started)) server_pid_ = std::atoi(line);
    if (started) pclose(started);
    // Wait for the service to own its name.
    for (int tries = 0; tries < 200 && !Owned(); ++tries) usleep(10000);
    if (!Owned()) why_ = "the stand-in notification service did not start";
  }
  ~PrivateSessionBus() {
    if (server_pid_ > 0) kill(server_pid_, SIGTERM);
    if (daemon_pid_ > 0) kill(daemon_pid_, SIGTERM);
    if (previous_.empty()) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& address() const { return address_; }

  // The calls the service has answered so far, one line each.
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(calls_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  bool Owned() const {
    const std::string command =
        "dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null "
        "| grep -q 'boolean true'";
    return std::system(command.c_str()) == 0;
  }

  std::filesystem::path calls_;
  std::string previous_;
  std::string address_;
  std::string why_;
  pid_t daemon_pid_ = -1;
  pid_t server_pid_ = -1;
};

}  // namespace testing_support
