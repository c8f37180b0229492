// Facts about the device: unique identifier, network reachability, screen size and orientation, and
// the vibrator. Each has an override for tests and the simulator.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

enum class Orientation { Portrait, Landscape };

struct VibrationPulse {
  int milliseconds;
  int amplitude;  // 1..255, or -1 for the device default
};

class Device {
 public:
  // `id_override` replaces the machine-derived identifier when not empty.
  explicit Device(std::string id_override = "");

  // A stable identifier of this machine (32 hex digits), a digest of /etc/machine-id (of the host
  // name where there is none) unless overridden; never empty.
  const std::string& unique_identifier() const { return id_; }
  void set_unique_identifier(std::string id) { id_ = std::move(id); }

  // Real interfaces: a non-loopback interface that is up with an address counts as a local network.
  // Read from the network interfaces at most every quarter of a second (popups ask every frame, and
  // listing the interfaces is a round of system calls).
  Reachability reachability() const;
  void set_reachability_override(std::optional<Reachability> r) { reachability_override_ = r; }

  // Screen size in pixels, set by the window (1080 x 1920 until one exists).
  int screen_width() const { return width_; }
  int screen_height() const { return height_; }
  void set_screen_size(int width, int height);
  // Taller than wide is upright portrait.
  Orientation orientation() const;
  void set_orientation_override(std::optional<Orientation> o) { orientation_override_ = o; }

  // Records a pulse and raises on_vibrate (a device with a rumble motor plays it).
  void Vibrate(int milliseconds, int amplitude = -1);
  const std::vector<VibrationPulse>& pulses() const { return pulses_; }
  Event<const VibrationPulse&> on_vibrate;

 private:
  std::string id_;
  std::optional<Reachability> reachability_override_;
  mutable std::mutex reachability_mutex_;
  mutable std::optional<Reachability> reachability_read_;
  mutable std::chrono::steady_clock::time_point reachability_read_at_{};
  std::optional<Orientation> orientation_override_;
  int width_ = 1080, height_ = 1920;
  std::vector<VibrationPulse> pulses_;
};

std::string_view ReachabilityName(Reachability r);

}  // namespace engine
