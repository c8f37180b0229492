#include "game/data/ClipCheck.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>

#include "engine/anim/SkeletonJson.h"
#include "engine/audio/Wav.h"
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

// Reads audio/<name>.wav once per check; null (with a problem line) when missing or unreadable.
class ClipCache {
 public:
  explicit ClipCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const Clip* Get(const std::string& name, std::vector<std::string>* problems) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    std::filesystem::path file = folder_ / "audio" / (name + ".wav");
    // One read of the whole file: start-up reads every clip through here.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    auto clip = std::make_unique<Clip>();
    std::string error;
    if (!in && bytes.empty()) {
      if (problems) problems->push_back(file.string() + ": missing");
      clip.reset();
    } else if (!engine::ParseWav(bytes, clip->wav, error)) {
      if (problems) problems->push_back(file.string() + ": " + error);
      clip.reset();
    } else if (clip->wav.sample_rate != kRate) {
      if (problems)
        problems->push_back(file.string() + ": " + std::to_string(clip->wav.sample_rate) + " Hz instead of 48000");
      clip.reset();
    } else if (clip->wav.samples.empty()) {
      if (problems) problems->push_back(file.string() + ": holds no samples");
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

float PeakOfSum(const std::vector<const Clip*>& clips) {
  int64_t frames = 0;
  for (auto* c : clips) frames = std::max(frames, c->frames);
  float peak = 0;
  for (int64_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < 2; ++ch) {
      float sum = 0;
      for (auto* c : clips) sum += SampleAt(*c, f, ch);
      peak = std::max(peak, std::fabs(sum));
    }
  return peak;
}

std::vector<const CharacterSoundData*> SoundsOf(const Catalogue& catalogue, ThemeEnum theme) {
  return catalogue.Characters->GetAllDataTheme(theme);
}

float LoudestSeven(const Catalogue& catalogue, ThemeEnum theme, int verse, ClipCache& cache) {
  std::vector<const Clip*> clips;
  for (auto& sound : SoundsOf(catalogue, theme))
    if (const Clip* c = cache.Get(verse == 1 ? sound->verse1Sound : sound->verse2Sound, nullptr)) clips.push_back(c);
  std::sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->rms > b->rms; });
  if (clips.size() > kStageSlots) clips.resize(kStageSlots);
  return clips.empty() ? 0 : PeakOfSum(clips);
}

// Reads every clip the game plays into the cache, one line per clip that is missing or unusable.
void ReadEveryClip(const Catalogue& catalogue, ClipCache& cache, std::vector<std::string>& problems) {
  // Every sound member and the music: the stage plays the verses, every screen the click.
  for (size_t i = 1; i < SoundNames().size(); ++i) cache.Get(std::string(SoundNames()[i]), &problems);
  for (size_t i = 1; i < MusicNames().size(); ++i) cache.Get(std::string(MusicNames()[i]), &problems);
  for (auto& card : catalogue.Thumbs->GetAllData())
    for (auto& sound : SoundsOf(catalogue, card->Theme))
      for (const std::string& clip_name : {sound->verse1Sound, sound->verse2Sound})
        if (!clip_name.empty()) cache.Get(clip_name, &problems);
}

}  // namespace

float LoudestSevenPeak(const Catalogue& catalogue, ThemeEnum theme, int verse, const std::filesystem::path& content_folder) {
  ClipCache cache(content_folder);
  return LoudestSeven(catalogue, theme, verse, cache);
}

bool CheckClipsDecode(const Catalogue& catalogue, const std::filesystem::path& content_folder, std::vector<std::string>& problems) {
  const size_t before = problems.size();
  ClipCache cache(content_folder);
  ReadEveryClip(catalogue, cache, problems);
  return problems.size() == before;
}

bool CheckClips(const Catalogue& catalogue, const std::filesystem::path& content_folder, std::vector<std::string>& problems) {
  size_t before = problems.size();
  ClipCache cache(content_folder);
  ReadEveryClip(catalogue, cache, problems);

  for (auto& card : catalogue.Thumbs->GetAllData()) {
    const std::string theme(NameOf(card->Theme));
    const int64_t cycle_frames = std::llround(double(card->CycleTime) * kRate);
    for (auto& sound : SoundsOf(catalogue, card->Theme)) {
      const std::string who = theme + " sound " + std::to_string(sound->Index);
      for (const std::string& clip_name : {sound->verse1Sound, sound->verse2Sound})
        if (const Clip* c = cache.Get(clip_name, nullptr); c && std::llabs(c->frames - cycle_frames) > 1)
          problems.push_back(who + ": clip " + clip_name + " lasts " + std::to_string(c->frames) +
                             " frames, the theme's cycle is " + std::to_string(cycle_frames));
      auto skeleton = engine::LoadSkeletonFile(content_folder / sound->SkeletonData.Path);
      if (!skeleton.ok()) continue;  // reported by the skeleton check
      for (const char* verse : {"Sound_1", "Sound_2"})
        if (const auto* anim = skeleton.data->FindAnimation(verse);
            anim && std::fabs(anim->duration - card->CycleTime) > 1.0f / 60)
          problems.push_back(who + ": " + verse + " lasts " + std::to_string(anim->duration) +
                             " s, the theme's cycle is " + std::to_string(card->CycleTime) + " s");
    }
    for (int verse : {1, 2})
      if (float peak = LoudestSeven(catalogue, card->Theme, verse, cache); peak >= 1.0f)
        problems.push_back(theme + ": the loudest seven performers clip in verse " + std::to_string(verse) +
                           " (peak " + std::to_string(peak) + " of full scale)");
  }
  return problems.size() == before;
}
