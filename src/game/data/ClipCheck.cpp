#include "game/data/ClipCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "engine/anim/SkeletonJson.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/Wav.h"
#include "engine/platform/Files.h"
#include "game/data/Enums.h"

namespace {

constexpr int kRate = 48000;
// Seven performers stand on the stage at most.
constexpr size_t kStageSlots = 7;

struct Clip {
  engine::WavData wav;
  int64_t frames = 0;
  double rms = 0;
};

// The bytes of audio/<name>.wav when it is a usable clip of ours: a sound WAV at 48 kHz with samples.
// Otherwise nothing, and why (naming the file) in `problem`. The samples are not decoded.
// Why a sound WAV image is no usable clip of ours, or "".
std::string NotOurClip(int sample_rate, int64_t frames) {
  if (sample_rate != kRate) return std::to_string(sample_rate) + " Hz instead of 48000";
  if (frames == 0) return "holds no samples";
  return "";
}

std::optional<std::vector<uint8_t>> ReadUsableClip(const std::filesystem::path& folder, const std::string& name,
                                                   std::string& problem) {
  const std::filesystem::path file = folder / "audio" / (name + ".wav");
  engine::FileRead read = engine::ReadFileBounded(file, engine::kLargestClip, folder);
  if (!read.ok()) {
    problem = file.string() + ": " + (read.missing() ? "missing" : read.why);
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes(read.bytes.begin(), read.bytes.end());
  engine::WavInfo info;
  std::string error;
  if (!engine::InspectWav(bytes, info, error) || !(error = NotOurClip(info.sample_rate, info.frames)).empty()) {
    problem = file.string() + ": " + error;
    return std::nullopt;
  }
  return bytes;
}

// Reads audio/<name>.wav once per check; null (with a problem line) when missing or unusable.
class ClipCache {
 public:
  explicit ClipCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const Clip* Get(const std::string& name, std::vector<std::string>* problems) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    auto clip = std::make_unique<Clip>();
    std::string problem;
    std::optional<std::vector<uint8_t>> bytes = ReadUsableClip(folder_, name, problem);
    if (!bytes || !engine::ParseWav(*bytes, clip->wav, problem)) {
      if (problems) problems->push_back(problem);
      clip.reset();
    } else {
      clip->frames = int64_t(clip->wav.samples.size()) / std::max(1, clip->wav.channels);
      double sum = 0;
      for (float s : clip->wav.samples) sum += double(s) * s;
      clip->rms = clip->wav.samples.empty() ? 0 : std::sqrt(sum / double(clip->wav.samples.size()));
    }
    return (clips_[name] = std::move(clip)).get();
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::unique_ptr<Clip>> clips_;
};

// The left/right sample of a clip at a frame (mono clips feed both sides).
float SampleAt(const Clip& c, int64_t frame, int channel) {
  if (frame >= c.frames) return 0;
  return c.wav.channels == 1 ? c.wav.samples[size_t(frame)] : c.wav.samples[size_t(frame * 2 + channel)];
}

// Sums the clips frame by frame as the mixer does, then runs the sum through the master limiter.
StageMix MixOf(const std::vector<const Clip*>& clips) {
  int64_t frames = 0;
  for (auto* c : clips) frames = std::max(frames, c->frames);
  std::vector<float> sum(size_t(frames) * 2, 0.0f);
  StageMix mix;
  for (int64_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < 2; ++ch) {
      float& out = sum[size_t(f * 2 + ch)];
      for (auto* c : clips) out += SampleAt(*c, f, ch);
      mix.peak = std::max(mix.peak, std::fabs(out));
    }
  engine::Limiter limiter;
  float lowest_gain = 1;
  for (int64_t f = 0; f < frames; ++f) {
    limiter.Process(&sum[size_t(f * 2)], 1);
    lowest_gain = std::min(lowest_gain, limiter.gain());
    mix.limited_peak = std::max({mix.limited_peak, std::fabs(sum[size_t(f * 2)]), std::fabs(sum[size_t(f * 2 + 1)])});
  }
  mix.limiting_db = -20.0f * std::log10(lowest_gain);
  return mix;
}

std::vector<const CharacterSoundData*> SoundsOf(const Catalogue& catalogue, ThemeEnum theme) {
  return catalogue.Characters->GetAllDataTheme(theme);
}

StageMix LoudestSeven(const Catalogue& catalogue, ThemeEnum theme, int verse, ClipCache& cache) {
  std::vector<const Clip*> clips;
  for (auto& sound : SoundsOf(catalogue, theme))
    if (const Clip* c = cache.Get(verse == 1 ? sound->verse1Sound : sound->verse2Sound, nullptr)) clips.push_back(c);
  std::sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->rms > b->rms; });
  if (clips.size() > kStageSlots) clips.resize(kStageSlots);
  return clips.empty() ? StageMix{} : MixOf(clips);
}

// Every clip the game plays, once each: the sound members and the music (the stage plays the verses,
// every screen the click) and every performer's verses.
std::vector<std::string> ClipsPlayed(const Catalogue& catalogue) {
  std::vector<std::string> names;
  auto add = [&names](std::string_view name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  };
  for (size_t i = 1; i < SoundNames().size(); ++i) add(SoundNames()[i]);
  for (size_t i = 1; i < MusicNames().size(); ++i) add(MusicNames()[i]);
  for (auto& card : catalogue.Thumbs->GetAllData())
    for (auto& sound : SoundsOf(catalogue, card->Theme))
      for (const std::string& clip_name : {sound->verse1Sound, sound->verse2Sound}) add(clip_name);
  return names;
}

}  // namespace

StageMix LoudestSevenMix(const Catalogue& catalogue, ThemeEnum theme, int verse, const std::filesystem::path& content_folder) {
  ClipCache cache(content_folder);
  return LoudestSeven(catalogue, theme, verse, cache);
}

bool CheckClipsDecode(const Catalogue& catalogue, const std::filesystem::path& content_folder, std::vector<std::string>& problems) {
  const size_t before = problems.size();
  // From each file's header and length: the samples are read when the clip is first played.
  for (const std::string& name : ClipsPlayed(catalogue)) {
    const std::filesystem::path file = content_folder / "audio" / (name + ".wav");
    engine::WavLayout layout;
    std::string error = engine::LeavesFolder(file, content_folder);
    if (!error.empty())
      problems.push_back(error);
    else if (!engine::LocateWavFile(file, layout, error))
      problems.push_back(file.string() + ": " + (error == "cannot open the file" ? "missing" : error));
    else if (std::string why = NotOurClip(layout.sample_rate, layout.frames); !why.empty())
      problems.push_back(file.string() + ": " + why);
  }
  return problems.size() == before;
}

bool CheckClips(const Catalogue& catalogue, const std::filesystem::path& content_folder, std::vector<std::string>& problems) {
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
  }
  return problems.size() == before;
}
