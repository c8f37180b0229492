// Internal: the messages the frame-loop side of the mixer sends to its render side, each stamped with
// the absolute output frame on which it takes effect.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

struct MixCommand {
  enum class Kind { Start, Stop, SetGain, SetLoop };
  Kind kind = Kind::Start;
  uint64_t voice = 0;   // slot and generation of the voice, unique for the mixer's life
  int64_t frame = 0;    // absolute output frame
  float gain = 0;       // Start, SetGain: the combined gain (volume x groups, 0 when muted)
  bool loop = false;    // Start, SetLoop
  std::shared_ptr<const AudioClip> clip;  // Start only
};

}  // namespace engine
