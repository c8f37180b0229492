// The reachability poll.
#include "framework/InternetChecker.h"

#include "framework/DeviceInfo.h"

namespace Framework {
namespace {
// Poll feeds each reading to SetInternetStatus, which ignores repeats and stores a new status
// before raising the event, so a handler reading InternetStatus sees the new value.
constexpr double kPollSeconds = 1.0;
}

void InternetChecker::SetInternetStatus(bool status) {
  if (status == _internetStatus) return;
  _internetStatus = status;
  OnStatusChanged->Raise(status);
}

void InternetChecker::Start() { StartTask(Poll()); }

engine::Task InternetChecker::Poll() {
  while (true) {
    SetInternetStatus(DeviceInfo::HasInternet());
    co_await engine::WaitRealtime(kPollSeconds);
  }
}

}  // namespace Framework
