// The instrument recipes behind RenderHit and RenderNote, shared by Drums.cpp, Tones.cpp and Voices.cpp.
// Internal to the synthesiser: each recipe renders one event into a track buffer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "musicgen/Dsp.h"
#include "musicgen/Instruments.h"

namespace musicgen::recipes {

// Frames to render for a sound lasting `seconds`, cut at the end of the buffer. Fixed-decay sounds ask
// for seven time constants of their longest decay, so they end 60 dB down instead of with a click.
inline int64_t Span(const Voice& voice, double seconds, const TrackBuffer& out) {
  const int64_t wanted = static_cast<int64_t>(seconds * kSampleRate);
  return std::max<int64_t>(0, std::min(wanted, out.Frames() - voice.start));
}

// Exponential decay after `t` seconds with time constant `seconds`.
inline double Decay(double t, double seconds) { return std::exp(-t / seconds); }

// How much of a partial at `hz` a recipe keeps: nearly all of it below 3 kHz, less and less above, for
// a phone's speaker plays what lies above 4 kHz as hiss.
inline double RollOff(double hz) {
  const double r = hz / 3000.0;
  return 1.0 / (1.0 + r * r * r * r);
}

// How long the note is held, in seconds.
inline double GateSeconds(const Voice& voice) { return static_cast<double>(voice.gate) / kSampleRate; }

// A phase in [0, 1) from the clip's generator, so the same drum in two clips never lines up exactly.
inline double RandomPhase(Rng& rng) { return static_cast<double>(rng.NextU64() >> 11) * (1.0 / 9007199254740992.0); }

// Drums: hits with their own decay; the event's length does not matter.
void Kick(const Voice& v, Rng& rng, TrackBuffer& out);
void Boom(const Voice& v, Rng& rng, TrackBuffer& out);
void Snare(const Voice& v, Rng& rng, TrackBuffer& out);
void Hat(const Voice& v, Rng& rng, TrackBuffer& out, double decay_seconds);
void Shaker(const Voice& v, Rng& rng, TrackBuffer& out);
void Clap(const Voice& v, Rng& rng, TrackBuffer& out);
void Tom(const Voice& v, Rng& rng, TrackBuffer& out, double base_hz);
void Rim(const Voice& v, Rng& rng, TrackBuffer& out);
void Crash(const Voice& v, Rng& rng, TrackBuffer& out);
void Tick(const Voice& v, Rng& rng, TrackBuffer& out);
void Snap(const Voice& v, Rng& rng, TrackBuffer& out);
void Brush(const Voice& v, Rng& rng, TrackBuffer& out);
// Mouth percussion: drum shapes coloured by the vocal tract.
void VoiceKick(const Voice& v, Rng& rng, TrackBuffer& out);
void VoiceSnare(const Voice& v, Rng& rng, TrackBuffer& out);
void VoiceHat(const Voice& v, Rng& rng, TrackBuffer& out);
// Effects: the event's length is the sweep's.
void Riser(const Voice& v, Rng& rng, TrackBuffer& out);
void Zap(const Voice& v, Rng& rng, TrackBuffer& out);
void Sweep(const Voice& v, Rng& rng, TrackBuffer& out);

// Pitched instruments: held for the event's length, then released.
void Sub(const Voice& v, Rng& rng, TrackBuffer& out);
void Bass(const Voice& v, Rng& rng, TrackBuffer& out);
void Pad(const Voice& v, Rng& rng, TrackBuffer& out);
void Pluck(const Voice& v, Rng& rng, TrackBuffer& out);
void Organ(const Voice& v, Rng& rng, TrackBuffer& out);
void Lead(const Voice& v, Rng& rng, TrackBuffer& out);
void Bell(const Voice& v, Rng& rng, TrackBuffer& out);
void Whistle(const Voice& v, Rng& rng, TrackBuffer& out);
void Chime(const Voice& v, Rng& rng, TrackBuffer& out);

// How a sung voice is made: the glottal buzz, its envelope and whether the vowel moves.
struct SungStyle {
  char vowel = 'u';
  char glide_to = 0;  // talk-box: the vowel the mouth opens into across the note
  int voices = 1;
  double spread_cents = 0.0;
  double vibrato_cents = 0.0;
  double attack = 0.02, release = 0.1;
  bool square_buzz = false;
  double consonant = 0.0;  // a breath of noise at the start, like "t" or "k"
};

// A buzz through three formant filters: choirs, vowel chops, vocoder and talk-box.
void Sung(const Voice& v, Rng& rng, TrackBuffer& out, const SungStyle& style);

}  // namespace musicgen::recipes
