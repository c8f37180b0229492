// Instrument dispatch: maps the names the patterns use to the recipes in Drums.cpp, Tones.cpp and
// Voices.cpp, and the track buffer they write into.
#include "musicgen/Instruments.h"

#include "musicgen/Recipes.h"

namespace musicgen {

// Maps a hit or instrument name to one recipe call: the caller's voice, random generator and
// buffer pass straight through, and each branch returns once its recipe is done. Add accumulates,
// so events that overlap in a buffer sum instead of replacing each other. A name that matches no
// branch leaves the buffer untouched.
void TrackBuffer::Add(int64_t frame, double mid_value, double side_value) {
  // The test comes before the casts because a negative frame would turn into a huge index. Mid and
  // side are built with equal length, so one check covers both.
  if (frame < 0 || frame >= Frames()) return;
  mid[static_cast<size_t>(frame)] += static_cast<float>(mid_value);
  side[static_cast<size_t>(frame)] += static_cast<float>(side_value);
}

using namespace recipes;

void RenderHit(const std::string& sound, const Voice& voice, Rng& rng, TrackBuffer& out) {
  if (sound == "kick") return Kick(voice, rng, out);
  if (sound == "boom") return Boom(voice, rng, out);
  if (sound == "snap") return Snap(voice, rng, out);
  if (sound == "brush") return Brush(voice, rng, out);
  if (sound == "snare") return Snare(voice, rng, out);
  if (sound == "hat") return Hat(voice, rng, out, 0.03);
  if (sound == "openhat") return Hat(voice, rng, out, 0.065);
  if (sound == "shaker") return Shaker(voice, rng, out);
  if (sound == "clap") return Clap(voice, rng, out);
  // The three toms share a recipe; 98, 147 and 196 stand in the ratio 2 : 3 : 4.
  if (sound == "tomlo") return Tom(voice, rng, out, 98.0);
  if (sound == "tommid") return Tom(voice, rng, out, 147.0);
  if (sound == "tomhi") return Tom(voice, rng, out, 196.0);
  if (sound == "rim") return Rim(voice, rng, out);
  if (sound == "crash") return Crash(voice, rng, out);
  if (sound == "tick") return Tick(voice, rng, out);
  if (sound == "vkick") return VoiceKick(voice, rng, out);
  if (sound == "vsnare") return VoiceSnare(voice, rng, out);
  if (sound == "vhat") return VoiceHat(voice, rng, out);
  if (sound == "riser") return Riser(voice, rng, out);
  if (sound == "zap") return Zap(voice, rng, out);
  if (sound == "sweep") return Sweep(voice, rng, out);
}

void RenderNote(const std::string& instrument, const Voice& voice, Rng& rng, TrackBuffer& out) {
  if (instrument == "sub") return Sub(voice, rng, out);
  if (instrument == "bass") return Bass(voice, rng, out);
  if (instrument == "pad") return Pad(voice, rng, out);
  if (instrument == "pluck") return Pluck(voice, rng, out);
  if (instrument == "organ") return Organ(voice, rng, out);
  if (instrument == "lead") return Lead(voice, rng, out);
  if (instrument == "bell") return Bell(voice, rng, out);
  if (instrument == "whistle") return Whistle(voice, rng, out);
  if (instrument == "chime") return Chime(voice, rng, out);
  // The four sung instruments share one recipe and differ only in the style passed. Fields left
  // out keep SungStyle's own defaults, and the named ones must follow its declaration order to
  // compile.
  if (instrument == "ooh") {
    return Sung(
        voice, rng, out,
        SungStyle{
            .vowel = 'u', .voices = 3, .spread_cents = 10.0, .vibrato_cents = 12.0, .attack = 0.12, .release = 0.25});
  }
  if (instrument == "ah") {
    return Sung(
        voice, rng, out,
        SungStyle{
            .vowel = 'a', .voices = 2, .spread_cents = 6.0, .vibrato_cents = 8.0, .attack = 0.01, .release = 0.06});
  }
  // No vibrato is named, so that field stays at its default; no other style here sets a consonant.
  if (instrument == "vocoder") {
    return Sung(voice, rng, out,
                SungStyle{.vowel = 'e',
                          .voices = 2,
                          .spread_cents = 3.0,
                          .attack = 0.005,
                          .release = 0.05,
                          .square_buzz = false,
                          .consonant = 0.12});
  }
  // The one style that names a second vowel, 'a' after 'u', and that sets the square buzz to true.
  if (instrument == "talkbox") {
    return Sung(voice, rng, out,
                SungStyle{.vowel = 'u',
                          .glide_to = 'a',
                          .voices = 1,
                          .vibrato_cents = 6.0,
                          .attack = 0.01,
                          .release = 0.08,
                          .square_buzz = true});
  }
}

}  // namespace musicgen
