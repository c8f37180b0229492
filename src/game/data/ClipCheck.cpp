#include "game/data/ClipCheck.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/anim/SkeletonJson.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipLoader.h"
#include "engine/audio/Limiter.h"
#include "engine/platform/Files.h"
#include "game/data/Enums.h"

namespace {

// The rate every clip must have, also used to turn seconds into frames: a cycle of 8 s is 384000
// frames. NotOurClip spells the number out in its message, so the two change together.
constexpr int kRate = 48000;
// Seven performers stand on the stage at most.
constexpr size_t kStageSlots = 7;

// Energy in all, and in the part of the spectrum above a frequency.
struct SplitEnergy {
  double whole = 0;
  double above = 0;
};

struct Clip {
  std::shared_ptr<engine::AudioClip> audio;  // decoded as the game plays it
  int64_t frames = 0;
  double rms = 0;
  mutable std::optional<SplitEnergy> hiss;  // both channels' energy, and above kHissHz: measured once
};

// The clip file the game plays for a clip name: audio/<name>.ogg (or a .wav in its place).
std::filesystem::path ClipFileOf(const std::filesystem::path& folder, const std::string& name) {
  return engine::ClipFile(folder, "audio/" + name);
}

// Why a sound WAV image is no usable clip of ours, or "".
std::string NotOurClip(int sample_rate, int64_t frames) {
  if (sample_rate != kRate) return std::to_string(sample_rate) + " Hz instead of 48000";
  if (frames == 0) return "holds no samples";
  return "";
}

// Why the clip file is no usable clip of ours (naming the file), or "": checked from its headers. A
// clip is a file of the content folder: a link that leads elsewhere is refused.
std::string ClipFileProblem(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (std::string outside = engine::LeavesFolder(file, folder); !outside.empty()) return outside;
  engine::ClipFileInfo info;
  std::string error;
  if (!engine::InspectClipFile(file, info, error))
    return file.string() + ": " + (error == "cannot open the file" ? "missing" : error);
  if (std::string why = NotOurClip(info.sample_rate, info.frames); !why.empty()) return file.string() + ": " + why;
  return "";
}

// Reads each clip file once per check, decoded whole; null (with a problem line) when missing or unusable.
class ClipCache {
 public:
  explicit ClipCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const Clip* Get(const std::string& name, std::vector<std::string>* problems) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    auto clip = std::make_unique<Clip>();
    const std::filesystem::path file = ClipFileOf(folder_, name);
    std::string problem = ClipFileProblem(file, folder_);
    if (problem.empty()) {
      clip->audio = engine::AudioClip::LoadFile(file, &problem, name);  // a damaged stream says so, naming the file
    }
    if (!problem.empty()) {
      if (problems) problems->push_back(problem);
      clip.reset();
    } else {
      clip->frames = clip->audio->frames();
      clip->rms = clip->audio->stats().rms;
    }
    return (clips_[name] = std::move(clip)).get();
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::unique_ptr<Clip>> clips_;
};

// The left/right sample of a clip at a frame (mono clips feed both sides).
float SampleAt(const Clip& c, int64_t frame, int channel) {
  return c.audio->Sample(frame, std::min(channel, c.audio->channels() - 1));
}

// Sums the clips frame by frame as the mixer does, then runs the sum through the master limiter.
StageMix MixOf(const std::vector<const Clip*>& clips) {
  // The mix lasts as long as its longest clip.
  int64_t frames = 0;
  for (auto* c : clips) frames = std::max(frames, c->frames);
  std::vector<float> sum(size_t(frames) * 2, 0.0f);
  StageMix mix;
  for (int64_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < 2; ++ch) {
      // The sum is not clamped, so the peak may pass full scale: two clips at 0.7 in the same
      // frame give 1.4.
      float& out = sum[size_t(f * 2 + ch)];
      for (auto* c : clips) out += SampleAt(*c, f, ch);
      mix.peak = std::max(mix.peak, std::fabs(out));
    }
  // The limiter carries its state from call to call, so one instance takes the frames in order,
  // one at a time, and its gain can be read after each.
  engine::Limiter limiter;
  float lowest_gain = 1;
  for (int64_t f = 0; f < frames; ++f) {
    limiter.Process(&sum[size_t(f * 2)], 1);
    lowest_gain = std::min(lowest_gain, limiter.gain());
    mix.limited_peak = std::max({mix.limited_peak, std::fabs(sum[size_t(f * 2)]), std::fabs(sum[size_t(f * 2 + 1)])});
  }
  // A lowest gain of 0.5 gives about 6 dB and an untouched mix gives 0. The gain starts at 1, so
  // the result is not negative.
  mix.limiting_db = -20.0f * std::log10(lowest_gain);
  return mix;
}

// An in-place radix-2 transform; `data` has a power-of-two size.
void Fft(std::vector<std::complex<double>>& data) {
  const size_t n = data.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * 3.14159265358979323846 / double(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = data[start + k], odd = data[start + k + length / 2] * w;
        data[start + k] = even + odd;
        data[start + k + length / 2] = even - odd;
        w *= step;
      }
    }
  }
}

// The energy of two channels of interleaved samples together (one, when `second` is -1): in all, and
// in the bins above `hz`. Both real channels go through one transform as its real and imaginary parts:
// the spectrum's energy at a bin and its mirror is then the two channels' energy at that frequency.
SplitEnergy EnergyOf(std::span<const float> interleaved, int channels, int first, int second, double hz) {
  const size_t frames = interleaved.size() / size_t(channels);
  if (frames == 0) return {};
  size_t n = 1;
  while (n < frames) n <<= 1;
  std::vector<std::complex<double>> spectrum(n);
  for (size_t f = 0; f < frames; ++f)
    spectrum[f] = {interleaved[f * size_t(channels) + size_t(first)],
                   second < 0 ? 0.0f : interleaved[f * size_t(channels) + size_t(second)]};
  Fft(spectrum);
  const size_t split = size_t(std::ceil(hz * double(n) / kRate));
  SplitEnergy energy;
  for (size_t k = 0; k < n; ++k) {
    const double e = std::norm(spectrum[k]);
    energy.whole += e;
    const size_t frequency_bin = k <= n / 2 ? k : n - k;
    if (frequency_bin >= split) energy.above += e;
  }
  return energy;
}

// Both channels of a clip as floats (a mono clip fills both).
std::vector<float> StereoOf(const Clip& c) {
  std::vector<float> out(size_t(c.frames) * 2);
  for (int64_t f = 0; f < c.frames; ++f)
    for (int ch = 0; ch < 2; ++ch) out[size_t(f * 2 + ch)] = SampleAt(c, f, ch);
  return out;
}

// The pointers belong to the catalogue's asset and are valid only while it lives.
std::vector<const CharacterSoundData*> SoundsOf(const Catalogue& catalogue, ThemeEnum theme) {
  return catalogue.Characters->GetAllDataTheme(theme);
}

// Ranks by RMS, not by peak, and mixes all the clips when there are fewer than seven. Unusable
// clips are left out silently, and a verse other than 1 counts as verse 2.
StageMix LoudestSeven(const Catalogue& catalogue, ThemeEnum theme, int verse, ClipCache& cache) {
  std::vector<const Clip*> clips;
  for (auto& sound : SoundsOf(catalogue, theme))
    if (const Clip* c = cache.Get(verse == 1 ? sound->verse1Sound : sound->verse2Sound, nullptr)) clips.push_back(c);
  std::sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->rms > b->rms; });
  if (clips.size() > kStageSlots) clips.resize(kStageSlots);
  return clips.empty() ? StageMix{} : MixOf(clips);
}

HissMix BrightestSeven(const Catalogue& catalogue, ThemeEnum theme, int verse, ClipCache& cache) {
  struct Candidate {
    std::string name;
    const Clip* clip;
    SplitEnergy energy;
  };
  std::vector<Candidate> candidates;
  for (auto& sound : SoundsOf(catalogue, theme)) {
    const std::string& name = verse == 1 ? sound->verse1Sound : sound->verse2Sound;
    const Clip* c = cache.Get(name, nullptr);
    if (!c) continue;
    if (!c->hiss) {
      const std::vector<float> stereo = StereoOf(*c);
      c->hiss = EnergyOf(stereo, 2, 0, 1, kHissHz);
    }
    candidates.push_back({name, c, *c->hiss});
  }
  if (candidates.empty()) return {};
  // Which seven is found from the clips' own energies (parts of a band are nearly uncorrelated, so
  // their energies add); the share is then measured on that seven's real sum.
  const size_t take = std::min(candidates.size(), kStageSlots);
  std::vector<bool> chosen(candidates.size(), false), best;
  std::fill(chosen.begin(), chosen.begin() + std::ptrdiff_t(take), true);  // the first choice in order
  double best_share = -1;
  do {
    double whole = 0, above = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
      if (chosen[i]) whole += candidates[i].energy.whole, above += candidates[i].energy.above;
    if (const double share = whole > 0 ? above / whole : 0; share > best_share) best_share = share, best = chosen;
  } while (std::prev_permutation(chosen.begin(), chosen.end()));
  HissMix mix;
  std::vector<float> sum;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!best[i]) continue;
    mix.clips.push_back(candidates[i].name);
    const std::vector<float> stereo = StereoOf(*candidates[i].clip);
    if (sum.size() < stereo.size()) sum.resize(stereo.size(), 0.0f);
    for (size_t k = 0; k < stereo.size(); ++k) sum[k] += stereo[k];
  }
  mix.share = EnergyShareAbove(sum, 2, kHissHz);
  return mix;
}

// Every clip the game plays, once each: the sound members and the music (the stage plays the verses,
// every screen the click) and every performer's verses.
std::vector<std::string> ClipsPlayed(const Catalogue& catalogue) {
  std::vector<std::string> names;
  // The linear search keeps names in the order they were first met, so problem lines come out in a
  // stable order.
  auto add = [&names](std::string_view name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  };
  // Entry 0 of both name tables is left out.
  for (size_t i = 1; i < SoundNames().size(); ++i) add(SoundNames()[i]);
  for (size_t i = 1; i < MusicNames().size(); ++i) add(MusicNames()[i]);
  // Verses are gathered per theme card, so the sounds of a theme without a card are not among
  // them.
  for (auto& card : catalogue.Thumbs->GetAllData())
    for (auto& sound : SoundsOf(catalogue, card->Theme))
      for (const std::string& clip_name : {sound->verse1Sound, sound->verse2Sound}) add(clip_name);
  return names;
}

}  // namespace

double EnergyShareAbove(std::span<const float> interleaved, int channels, double hz) {
  if (channels < 1) return 0;
  double whole = 0, above = 0;
  for (int ch = 0; ch < channels; ch += 2) {
    const SplitEnergy e = EnergyOf(interleaved, channels, ch, ch + 1 < channels ? ch + 1 : -1, hz);
    whole += e.whole;
    above += e.above;
  }
  return whole > 0 ? above / whole : 0;
}

HissMix BrightestSevenMix(const Catalogue& catalogue, ThemeEnum theme, int verse,
                          const std::filesystem::path& content_folder) {
  ClipCache cache(content_folder);
  return BrightestSeven(catalogue, theme, verse, cache);
}

StageMix LoudestSevenMix(const Catalogue& catalogue, ThemeEnum theme, int verse,
                         const std::filesystem::path& content_folder) {
  ClipCache cache(content_folder);
  return LoudestSeven(catalogue, theme, verse, cache);
}

bool CheckClipsDecode(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                      std::vector<std::string>& problems) {
  return CheckClipsDecode(ClipsPlayed(catalogue), content_folder, problems);
}

bool CheckClipsDecode(const std::vector<std::string>& names, const std::filesystem::path& content_folder,
                      std::vector<std::string>& problems) {
  const size_t before = problems.size();
  // From each file's headers, length and end: the samples are decoded when the clip is first played.
  for (const std::string& name : names)
    if (std::string problem = ClipFileProblem(ClipFileOf(content_folder, name), content_folder); !problem.empty())
      problems.push_back(problem);
  return problems.size() == before;
}

bool CheckClips(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                std::vector<std::string>& problems) {
  size_t before = problems.size();
  ClipCache cache(content_folder);
  for (const std::string& name : ClipsPlayed(catalogue)) cache.Get(name, &problems);

  for (auto& card : catalogue.Thumbs->GetAllData()) {
    const std::string theme(NameOf(card->Theme));
    const int64_t cycle_frames = std::llround(double(card->CycleTime) * kRate);
    const int64_t tail_frames = std::llround(kVerseTailSeconds * kRate);
    for (auto& sound : SoundsOf(catalogue, card->Theme)) {
      const std::string who = theme + " sound " + std::to_string(sound->Index);
      for (const std::string& clip_name : {sound->verse1Sound, sound->verse2Sound})
        if (const Clip* c = cache.Get(clip_name, nullptr);
            c && (c->frames < cycle_frames - 1 || c->frames > cycle_frames + tail_frames))
          problems.push_back(who + ": clip " + clip_name + " lasts " + std::to_string(c->frames) +
                             " frames, the theme's cycle is " + std::to_string(cycle_frames) + " plus at most a " +
                             std::to_string(tail_frames) + "-frame tail");
      auto skeleton = engine::LoadSkeletonFile(content_folder / sound->SkeletonData.Path, content_folder);
      if (!skeleton.ok()) continue;  // reported by the skeleton check
      for (const char* verse : {"Sound_1", "Sound_2"})
        if (const auto* anim = skeleton.data->FindAnimation(verse);
            anim && std::fabs(anim->duration - card->CycleTime) > 1.0f / 60)
          problems.push_back(who + ": " + verse + " lasts " + std::to_string(anim->duration) +
                             " s, the theme's cycle is " + std::to_string(card->CycleTime) + " s");
    }
    for (int verse : {1, 2})
      if (StageMix mix = LoudestSeven(catalogue, card->Theme, verse, cache); mix.limiting_db > kMostLimitingDb)
        problems.push_back(theme + ": the loudest seven performers in verse " + std::to_string(verse) + " peak at " +
                           std::to_string(mix.peak) + " of full scale, which the master limiter ducks by " +
                           std::to_string(mix.limiting_db) + " dB (at most " + std::to_string(kMostLimitingDb) + ")");
    for (int verse : {1, 2})
      if (HissMix mix = BrightestSeven(catalogue, card->Theme, verse, cache); mix.share > kMostHissShare) {
        std::string names;
        for (const std::string& name : mix.clips) names += (names.empty() ? "" : ", ") + name;
        problems.push_back(theme + ": " + std::to_string(int(std::lround(mix.share * 100))) + " % of the energy of " +
                           names + " in verse " + std::to_string(verse) + " lies above " +
                           std::to_string(int(kHissHz)) + " Hz (at most " +
                           std::to_string(int(std::lround(kMostHissShare * 100))) + " %): a phone's speaker hisses");
      }
  }
  return problems.size() == before;
}
