// Turns one clip's pattern into stereo audio: instruments per track, panning, the family's echo, a DC
// filter, and the verse's tail: the natural continuation of its last notes past the cycle, faded to
// silence.
#pragma once

#include <cstdint>
#include <vector>

#include "musicgen/Pattern.h"

namespace musicgen {

// Stereo samples in full-scale units (1.0 = 0 dBFS).
struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
  int64_t Frames() const { return static_cast<int64_t>(left.size()); }
};

// Frames of the clip's cycle: its fixed seconds, or its bars of 16 steps in the family's tempo.
int64_t ClipFrames(const Clip& clip, const Family& family);

// Frames a verse rings past its cycle (the family's tail); 0 for looping music and fixed-length sounds.
int64_t TailFrames(const Clip& clip, const Family& family);

// First frame of grid step `step` in the family's tempo.
int64_t StepFrame(const Family& family, int step);

// Renders the clip; the result lasts exactly ClipFrames() + TailFrames() frames and ends in silence.
Stereo RenderClip(const Clip& clip, const Family& family);

}  // namespace musicgen
