// Checks the generated clips and verse timing against the catalogue: every clip is there at 48 kHz, a
// verse lasts its theme's cycle plus at most a short tail (clip frames; both verse animations exactly the
// cycle), the loudest seven performers of a theme playing one verse together need no more than a
// light touch of the master limiter, and no seven of them hiss on a phone's speaker.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "game/data/Catalogue.h"

// Every clip the game plays (the sound and music members, every performer's verses) is a sound file
// at 48 kHz holding samples, as far as its headers, length and end tell (an Ogg Vorbis file is decoded
// only when first played): what start-up checks. Appends one line per clip that is not, naming its
// file; true when all are.
bool CheckClipsDecode(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                      std::vector<std::string>& problems);
// The same for the clips of these names (audio/<name>.ogg, or a .wav in its place), in this order.
bool CheckClipsDecode(const std::vector<std::string>& names, const std::filesystem::path& content_folder,
                      std::vector<std::string>& problems);

// Appends one line per problem; true when there was none. `content_folder` holds audio/<name>.ogg
// (or .wav) and the skeletons the catalogue names. Every clip is decoded whole, as the game plays it.
bool CheckClips(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                std::vector<std::string>& problems);

// How far past its cycle a verse clip may ring: the stage starts each pass a frame after the cycle
// ends, and the tail's continuation of the last notes fills that frame; the next pass stops it.
constexpr double kVerseTailSeconds = 0.1;

// The most the master limiter may pull the loudest seven down, in dB: a deeper duck of the whole band
// on a loud downbeat is heard as pumping.
constexpr float kMostLimitingDb = 4.0f;

// A phone's small speaker turns what lies above this into hiss rather than sound.
constexpr double kHissHz = 4000.0;
// The most of a seven-performer mix's energy that may lie above kHissHz.
constexpr double kMostHissShare = 0.08;

// The share of some interleaved samples' energy (every channel) that lies above `hz`, from their
// spectrum; 0 for silence.
double EnergyShareAbove(std::span<const float> interleaved, int channels, double hz);

// The seven performers of a theme whose verse mix carries the most of its energy above kHissHz (every
// performer when the theme has fewer), and that share as the mixer sums them.
struct HissMix {
  double share = 0;
  std::vector<std::string> clips;  // the verse clips, in palette order
};

// The brightest seven of a theme for verse 1 or 2; empty when the theme has no readable clips.
HissMix BrightestSevenMix(const Catalogue& catalogue, ThemeEnum theme, int verse,
                          const std::filesystem::path& content_folder);

// The loudest seven verse clips of a theme (by RMS) played together, raw and through the master limiter.
struct StageMix {
  float peak = 0;          // of the plain sum, full scale 1.0
  float limited_peak = 0;  // after the master limiter
  float limiting_db = 0;   // the limiter's deepest gain reduction
};

// The mix of a theme's loudest seven for verse 1 or 2; all zero when the theme has no readable clips.
StageMix LoudestSevenMix(const Catalogue& catalogue, ThemeEnum theme, int verse,
                         const std::filesystem::path& content_folder);
