// Loudness rules: measuring RMS and peak, normalising a clip to its level under the peak ceiling, and
// the 16-bit samples the game plays.
#pragma once

#include <cstdint>
#include <vector>

#include "musicgen/Render.h"

namespace musicgen {

// RMS over both channels and the largest absolute sample, in dBFS (-inf for silence is -200).
struct Loudness {
  double rms_dbfs = -200.0;
  double peak_dbfs = -200.0;
};

// Decibels relative to full scale of a linear amplitude.
double ToDbfs(double amplitude);

Loudness Measure(const Stereo& audio);

// Interleaved 16-bit stereo (left, right, left, ...).
using Pcm = std::vector<int16_t>;

Loudness MeasurePcm(const Pcm& pcm);

// Scales `audio` to `rms_dbfs`, taming transients with a soft limiter so the peak stays under
// `ceiling_dbfs`. The ceiling always holds; the RMS lands on target unless the clip is very spiky.
void Normalise(Stereo& audio, double rms_dbfs, double ceiling_dbfs);

// Rounds to 16 bits (clamped to the 16-bit range).
Pcm Quantise(const Stereo& audio);

// Where the sample-by-sample sum of some clips is largest.
struct SumPeak {
  double peak = 0.0;  // full-scale units (1.0 = the sum clips)
  int64_t frame = 0;  // the frame it happens on
};

// The peak of the clips' sum; clips of different lengths are summed over the shortest.
SumPeak PeakOfSumAt(const std::vector<const Pcm*>& clips);

// Just the peak of the clips' sum, in full-scale units.
double PeakOfSum(const std::vector<const Pcm*>& clips);

}  // namespace musicgen
