// An engine with its services configured from a valid settings file, stepped frame by frame, and
// helpers to tap the screen and to note which thread each handler ran on.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/TempDir.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/ads/AdManagerNetwork.h"
#include "services/ads/MediationNetwork.h"
#include "services/overlay/ServiceOverlay.h"
#include "support/ServicesSettingsFile.h"

namespace testing_support {

// Handler calls in the order they came, each with the thread it ran on; handlers may run on any thread.
class ThreadLog {
 public:
  void Note(const std::string& what) {
    std::lock_guard lock(mutex_);
    entries_.push_back({what, std::this_thread::get_id()});
  }
  // The thread `what` last ran on, or a default id when it never ran.
  std::thread::id ThreadOf(const std::string& what) const {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (it->what == what) return it->thread;
    return {};
  }
  bool Has(const std::string& what) const { return ThreadOf(what) != std::thread::id{}; }
  std::vector<std::string> Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.what);
    return out;
  }

 private:
  struct Entry {
    std::string what;
    std::thread::id thread;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

class AdTest : public ::testing::Test {
 protected:
  explicit AdTest(nlohmann::json settings = ValidServicesSettings()) : settings_doc_(std::move(settings)) {}

  void SetUp() override {
    engine.device().set_screen_size(540, 960);
    hub().wall_clock = [] { return 1767225600.0; };
    hub().on_record.Subscribe(this, [this](std::string_view type, const nlohmann::json& fields) {
      records.push_back({std::string(type), fields});
    });
    hub().Configure(WriteServicesSettings(dir.path(), settings_doc_));
  }
  void TearDown() override { hub().on_record.Unsubscribe(this); }

  services::ServiceHub& hub() { return services::ServiceHub::Of(engine); }
  services::MediationNetwork& mediation() { return services::StandInServices::Of(hub()).simulated_mediation(); }
  services::AdManagerNetwork& admanager() { return services::StandInServices::Of(hub()).simulated_admanager(); }
  services::ServiceOverlay& overlay() { return services::StandInServices::Of(hub()).overlay(); }

  void Frames(int n = 1) { engine.StepSimFrames(n); }
  void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
  // Steps frames until `done` holds, at most `seconds` of simulated time.
  template <class Done>
  bool Until(Done done, double seconds = 20) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (done()) return true;
      Frames();
    }
    return done();
  }
  // A press and a release on the named overlay target, as a player's finger would.
  void Tap(const std::string& target) {
    std::string why;
    std::optional<engine::Vec2> at = overlay().TargetPoint(target, why);
    ASSERT_TRUE(at) << target << ": " << why;
    TapAt(*at);
  }
  void TapAt(engine::Vec2 at) {
    engine.input().Push({engine::PointerAction::Down, at});
    Frames();
    engine.input().Push({engine::PointerAction::Up, at});
    Frames();
  }
  // The events recorded for a network and format, in order.
  std::vector<std::string> Events(const std::string& network, const std::string& format) const {
    std::vector<std::string> out;
    for (auto& [type, f] : records)
      if (type == "ad" && f.value("network", "") == network && f.value("format", "") == format)
        out.push_back(f["event"]);
    return out;
  }

  testutil::TempDir dir;
  nlohmann::json settings_doc_;
  engine::Engine engine{{(dir.path() / "data").string(), "test-device"}};
  std::vector<std::pair<std::string, nlohmann::json>> records;
  const std::thread::id main_thread = std::this_thread::get_id();
};

}  // namespace testing_support
