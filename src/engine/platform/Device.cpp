// Device facts every platform shares: the window's shape and the vibrator's record. The identifier
// and the network are the platform's (DeviceFacts.cpp on the desktop).
#include "engine/platform/Device.h"

namespace engine {

void Device::set_screen_size(int width, int height) {
  width_ = width;
  height_ = height;
}

Orientation Device::orientation() const {
  if (orientation_override_) return *orientation_override_;
  // A square screen counts as Landscape; the initial 1080 x 1920 is Portrait.
  return height_ > width_ ? Orientation::Portrait : Orientation::Landscape;
}

void Device::Vibrate(int milliseconds, int amplitude) {
  VibrationPulse p{milliseconds, amplitude};
  // Stored before raising, so a handler already finds the pulse in pulses().
  pulses_.push_back(p);
  on_vibrate.Raise(p);
}

std::string_view ReachabilityName(Reachability r) {
  switch (r) {
    case Reachability::NotReachable: return "NotReachable";
    case Reachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case Reachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the enumerators.
  return "NotReachable";
}

}  // namespace engine
