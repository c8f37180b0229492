// Internal: the messages the frame-loop side of the mixer sends to its render side, each stamped with
// the absolute output frame on which it takes effect.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

struct MixCommand {
  // StopAt is taken on arrival, not in frame order: it moves the voice's scheduled stop to stop_frame.
  enum class Kind { Start, Stop, SetGain, SetLoop, StopAt };
  Kind kind = Kind::Start;
  uint64_t voice = 0;                     // slot and generation of the voice, unique for the mixer's life
  int64_t frame = 0;                      // absolute output frame
  float gain = 0;                         // Start, SetGain: the combined gain (volume x groups, 0 when muted)
  bool loop = false;                      // Start, SetLoop
  std::shared_ptr<const AudioClip> clip;  // Start only
  int64_t stop_frame = INT64_MAX;         // Start, StopAt: where the voice's scheduled stop fade begins
};

}  // namespace engine
