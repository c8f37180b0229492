// What both simulated ad networks share: their thread, their behaviour (fill, latency, failures),
// the creatives they serve, and the trace record of every call and event with the thread it ran on.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "services/ads/AdBehaviour.h"
#include "services/ads/AdNetworkThread.h"
#include "services/ads/AdTypes.h"

namespace services {

class ServiceOverlay;
struct Creative;

// Receives trace records on the frame loop.
using AdRecorder = std::function<void(std::string_view type, const nlohmann::json& fields)>;

class AdNetworkBase {
 public:
  // Frame loop, once a frame: the network's clock moves to `now` (real seconds) and everything due
  // by then happens.
  void Tick(double now) { thread_.Tick(now); }
  // Ends the network's thread; nothing is delivered afterwards.
  void Stop() { thread_.Stop(); }

  AdNetworkKind kind() const { return kind_; }
  // Whether ads can fill at all (false when the services' settings are not usable).
  bool enabled() const { return enabled_; }
  // Changes the behaviour (see ApplyBehaviourChange); "" or what is wrong.
  std::string ChangeBehaviour(const nlohmann::json& change);
  NetworkBehaviour behaviour() const;
  // Whether the caller runs on this network's own thread.
  bool OnNetworkThread() const { return thread_.OnNetworkThread(); }

 protected:
  AdNetworkBase(AdNetworkKind kind, ServiceOverlay& overlay, AdRecorder recorder, bool enabled);
  ~AdNetworkBase();
  AdNetworkBase(const AdNetworkBase&) = delete;
  AdNetworkBase& operator=(const AdNetworkBase&) = delete;

  // A load's answer, decided on the network's thread: a creative, or the error it failed with.
  struct LoadAnswer {
    std::optional<AdError> error;
    size_t creative = 0;
  };
  LoadAnswer DecideLoad(AdFormat format);
  double LoadSeconds(AdFormat format) const;
  double InitSeconds() const;
  bool DisplayFails(AdFormat format) const;
  // A faulty network delivers each answer and event of the format twice.
  bool AnswersTwice(AdFormat format) const;
  // Raises `event` with `args`, twice when the format answers twice.
  template <class Event, class... Args>
  void Emit(AdFormat format, const Event& event, const Args&... args) {
    event.Raise(args...);
    if (AnswersTwice(format)) event.Raise(args...);
  }
  AdRevenue RevenueOf(AdFormat format) const;
  const Creative& CreativeAt(size_t index) const;

  // Runs `fn` on the frame loop `seconds` from now, after passing through the network's thread.
  void Later(double seconds, std::function<void()> fn);
  // Runs `fn` on the network's thread `seconds` from now.
  void OnThread(double seconds, std::function<void()> fn) { thread_.Post(seconds, std::move(fn)); }
  // Runs `fn` on the frame loop at the end of this tick (from the network's thread).
  void ToFrame(std::function<void()> fn) { thread_.ToFrame(std::move(fn)); }

  // Writes a trace record of a call or an event, from any thread: "network", "format", "event",
  // "unit", "thread" ("main" on the frame loop, "sdk" on the network's thread) and `extra`.
  void RecordEvent(std::optional<AdFormat> format, std::string_view event, const std::string& unit,
                   nlohmann::json extra = nlohmann::json::object());

  ServiceOverlay& overlay_;

 private:
  AdNetworkKind kind_;
  AdRecorder recorder_;
  bool enabled_;
  std::thread::id frame_thread_;
  mutable std::mutex mutex_;  // guards the behaviour and the random numbers
  NetworkBehaviour behaviour_;
  std::mt19937 random_;
  size_t next_creative_ = 0;
  AdNetworkThread thread_;  // last: stopped and joined before the rest goes
};

}  // namespace services
