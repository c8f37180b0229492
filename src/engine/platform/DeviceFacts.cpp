// Device facts on a desktop machine: the machine-id digest and the network interfaces.
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "engine/platform/Device.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

// FNV-1a, 64 bit: a stable, non-reversible digest of the machine id.
std::string Digest(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string MachineId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    // An identifier is a line of 32 characters; nothing larger is one.
    const FileRead read = ReadFileBounded(file, 4096);
    std::istringstream in(read.bytes);
    std::string id;
    if (read.ok() && in >> id && !id.empty()) return Digest(id) + Digest("mixstage:" + id);
  }
  // Containers may lack a machine id; the host name is stable there, and an id is never empty.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0) std::snprintf(host, sizeof host, "unknown-host");
  std::string name = std::string("host:") + host;
  return Digest(name) + Digest("mixstage:" + name);
}

}  // namespace

Device::Device(std::string id_override) : id_(id_override.empty() ? MachineId() : std::move(id_override)) {}

Reachability Device::reachability() const {
  if (reachability_override_) return *reachability_override_;
  constexpr auto kFreshFor = std::chrono::milliseconds(250);
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(reachability_mutex_);
  if (reachability_read_ && now - reachability_read_at_ < kFreshFor) return *reachability_read_;
  ifaddrs* list = nullptr;
  bool up = false;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
      if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) up = true;
    }
    freeifaddrs(list);
  }
  reachability_read_ = up ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
  reachability_read_at_ = now;
  return *reachability_read_;
}

}  // namespace engine
