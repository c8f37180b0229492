// What both simulated ad networks share: their thread, their behaviour (fill, latency, failures),
// the creatives they serve, and the trace record of every call and event with the thread it ran on.
//
// Who owns what: the behaviour the frame loop reads and changes, and the draws it makes (latencies,
// display failures, how late an event comes), belong to the frame loop; the network's thread has its
// own copy of the behaviour, handed over with each epoch, and its own draws (whether a load fills).
// Both draw from the run's seed, each in its own sequence, so a seeded run repeats exactly.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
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
  // Frame loop, at the start of a frame at real time `now`: what the network's thread did by then
  // reaches the frame loop; with `hold_game` (the game is suspended under a full-screen
  // advertisement), the events for the game wait.
  void Collect(double now, bool hold_game) { thread_.Collect(now, hold_game); }
  // Frame loop, late in a frame: the thread runs on to `horizon` (the next frame's expected time).
  void Publish(double horizon);
  // Frame loop: waits until the thread is done with its current epoch.
  void Settle() { thread_.Settle(); }
  // Ends the network's thread; nothing is delivered afterwards.
  void Stop() { thread_.Stop(); }

  AdNetworkKind kind() const { return kind_; }
  // Whether ads can fill at all (false when the services' settings are not usable).
  bool enabled() const { return enabled_; }
  // Changes the behaviour (see ApplyBehaviourChange); "" or what is wrong. Frame loop.
  std::string ChangeBehaviour(const nlohmann::json& change);
  void SetBehaviour(const NetworkBehaviour& behaviour);
  const NetworkBehaviour& behaviour() const { return behaviour_; }
  // Seeds the network's draws; before it does anything.
  void Seed(uint32_t seed);
  // Whether the caller runs on this network's own thread.
  bool OnNetworkThread() const { return thread_.OnNetworkThread(); }

 protected:
  AdNetworkBase(AdNetworkKind kind, ServiceOverlay& overlay, AdRecorder recorder, bool enabled);
  ~AdNetworkBase();
  AdNetworkBase(const AdNetworkBase&) = delete;
  AdNetworkBase& operator=(const AdNetworkBase&) = delete;

  using Delivery = AdNetworkThread::Delivery;

  // A load's answer, decided on the network's thread: a creative, or the error it failed with.
  struct LoadAnswer {
    std::optional<AdError> error;
    size_t creative = 0;
  };
  LoadAnswer DecideLoad(AdFormat format);
  // The behaviour, and the draws, of the calling side (the network's thread or the frame loop).
  const NetworkBehaviour& Behaviour() const { return OnNetworkThread() ? thread_behaviour_ : behaviour_; }
  std::mt19937& Random() { return OnNetworkThread() ? thread_random_ : frame_random_; }
  // Seconds from a load request to its answer, drawn.
  double LoadSeconds(AdFormat format);
  double InitSeconds();
  // How much later than now an event of the advertisement `key` reaches its listeners: drawn, and
  // never before the one drawn last for the same key (its events keep their order). Frame loop.
  double EventDelay(uint64_t key = 0);
  void ForgetEvents(uint64_t key) { last_event_.erase(key); }
  // Whether this show fails (drawn). Frame loop.
  bool DisplayFails(AdFormat format);
  // A faulty network delivers each answer and event of the format twice.
  bool AnswersTwice(AdFormat format) const { return Behaviour().Of(format).answers_twice; }
  double ExpireSeconds(AdFormat format) const { return Behaviour().Of(format).expire_seconds; }
  double RefreshSeconds(AdFormat format) const { return Behaviour().Of(format).refresh_seconds; }
  // Raises `event` with `args`, twice when the format answers twice.
  template <class Event, class... Args>
  void Emit(AdFormat format, const Event& event, const Args&... args) {
    event.Raise(args...);
    if (AnswersTwice(format)) event.Raise(args...);
  }
  AdRevenue RevenueOf(AdFormat format) const;
  const Creative& CreativeAt(size_t index) const;
  // The network's clock: the running job's moment on its thread, the frame's time elsewhere.
  double Now() const { return thread_.Now(); }

  // Runs `fn` on the frame loop `seconds` from now, after passing through the network's thread.
  void Later(double seconds, std::function<void()> fn, Delivery delivery = Delivery::Network);
  // Runs `fn` on the network's thread `seconds` from now.
  void OnThread(double seconds, std::function<void()> fn) { thread_.Post(seconds, std::move(fn)); }
  // Runs `fn` on the frame loop at the next collect (from the network's thread: the one of its epoch).
  void ToFrame(std::function<void()> fn, Delivery delivery = Delivery::Network) {
    thread_.ToFrame(std::move(fn), delivery);
  }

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
  // Frame loop.
  NetworkBehaviour behaviour_;
  bool behaviour_changed_ = true;
  std::mt19937 frame_random_;
  std::map<uint64_t, double> last_event_;
  // The network's thread.
  NetworkBehaviour thread_behaviour_;
  std::mt19937 thread_random_;
  size_t next_creative_ = 0;
  AdNetworkThread thread_;  // last: stopped and joined before the rest goes
};

}  // namespace services
