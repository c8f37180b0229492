// The synthesiser's instruments: drum and effect hits, and pitched voices (basses, pads, keys, leads,
// bells, sung vowels, vocoder and talk-box buzz). Each renders one event into a track buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "musicgen/Dsp.h"

namespace musicgen {

// A track's dry signal as mid (centre) and side (left minus right), so wide voices survive panning.
struct TrackBuffer {
  explicit TrackBuffer(int64_t frames)
      : mid(static_cast<size_t>(frames), 0.0f), side(static_cast<size_t>(frames), 0.0f) {}
  int64_t Frames() const { return static_cast<int64_t>(mid.size()); }
  // Adds to one frame; frames past the end are dropped.
  void Add(int64_t frame, double mid_value, double side_value = 0.0);
  std::vector<float> mid;
  std::vector<float> side;
};

// What one event asks of an instrument, already converted to frames and hertz.
struct Voice {
  int64_t start = 0;  // first frame
  int64_t gate = 0;   // frames the note is held (hits: the event's length)
  double hz = 440.0;  // notes only
  double velocity = 1.0;
  std::string vowel;        // sung voices only; empty picks the instrument's own
  double brightness = 1.0;  // family times track
  double detune_cents = 0;  // the family's extra spread
};

// Renders a hit sound (one of HitSounds()) into `out`.
void RenderHit(const std::string& sound, const Voice& voice, Rng& rng, TrackBuffer& out);

// Renders a note of a pitched instrument (one of NoteInstruments()) into `out`.
void RenderNote(const std::string& instrument, const Voice& voice, Rng& rng, TrackBuffer& out);

}  // namespace musicgen
