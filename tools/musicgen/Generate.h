// The whole generation: render every clip, normalise it, encode it as Ogg Vorbis, check the decoded
// clips' levels and that the family mixes cannot clip, then write the clip files and the per-clip
// event lists the performer animation reads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "musicgen/Levels.h"
#include "musicgen/Pattern.h"

namespace musicgen {

// A level rule that the rendered audio breaks; the message says which clips and by how much.
class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One rendered clip, ready to write.
struct RenderedClip {
  const Clip* clip = nullptr;
  const Family* family = nullptr;
  std::vector<uint8_t> ogg;  // the file's bytes
  Pcm pcm;                   // what the game decodes from them: every level is measured on these
  Loudness loudness;
  float quality = 0;      // the Vorbis quality it was encoded at
  double lowered_db = 0;  // how far it was lowered for the codec's peaks (0: not at all)
};

// What the loudest clips of one family add up to when played together.
struct FamilyMix {
  std::string family;
  std::vector<std::string> loudest;  // names, loudest first
  double peak_of_sum = 0.0;          // full-scale units
};

// What a run produced, for the tool's summary.
struct Report {
  std::vector<RenderedClip> clips;
  std::vector<FamilyMix> mixes;
  uint64_t bytes_written = 0;
};

// Renders, normalises and encodes every clip of `content` (in content order). A clip whose decoded
// peak reaches its ceiling (the codec can raise peaks a little) is lowered by that much and encoded
// again, so the ceiling holds for what the game plays.
std::vector<RenderedClip> RenderAll(const Content& content);

// Sums the loudest `levels.loudest_count` verse clips of each family, one per performer (verse 1 and 2
// of one performer never play together); throws LevelError if the sum reaches `levels.mix_peak_max`.
std::vector<FamilyMix> CheckFamilyMixes(const Content& content, const std::vector<RenderedClip>& clips,
                                        bool throw_on_clipping = true);

// The clip's events in seconds, as JSON text.
std::string EventsJson(const Clip& clip, const Family& family);

// Renders, checks and writes `<out>/<name>.ogg` and `<out>/events/<name>.json` for every clip.
// Nothing is written when a check fails, unless `check_mix` is false (for listening while fixing levels).
Report Generate(const Content& content, const std::string& out_folder, bool check_mix = true);

}  // namespace musicgen
