// Generation pipeline. Each clip is rendered and encoded on its own, with nothing shared between
// clips, so the bytes written never depend on how the clips are spread over threads.
#include "musicgen/Generate.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "musicgen/Dsp.h"
#include "musicgen/Ogg.h"
#include "musicgen/Render.h"

namespace musicgen {

namespace {

// Verse clips are the ones that play together on the stage; the click and the menu music never do.
bool IsVerse(const Clip& clip) { return !clip.loop && clip.seconds == 0.0; }

// A performer's verse 1 and verse 2 ("blue1", "blue2"; "Sun", "sun2") never sound together, so the
// stage's worst case takes one clip per performer: the name without case and trailing digits.
std::string PerformerOf(const std::string& clip_name) {
  std::string name = clip_name;
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// A level of 0 on the clip means unset and falls back to its role's. The role must be listed in
// the levels, because at() throws std::out_of_range otherwise.
double TargetLevel(const Content& content, const Clip& clip) {
  if (clip.rms_dbfs != 0.0) return clip.rms_dbfs;
  return content.levels.role_rms_dbfs.at(clip.role);
}

// The most specific ceiling wins: the clip's own if it is not 0, then its role's, then the general
// one. Unlike the target level, a role may be absent here.
double Ceiling(const Content& content, const Clip& clip) {
  if (clip.ceiling_dbfs != 0.0) return clip.ceiling_dbfs;
  auto it = content.levels.role_ceiling_dbfs.find(clip.role);
  return it == content.levels.role_ceiling_dbfs.end() ? content.levels.ceiling_dbfs : it->second;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(path + ": cannot be written");
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path + ": write failed");
}

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps each newline a single byte on every platform, so the file's size matches the
  // text size that Generate adds to bytes_written.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(path + ": cannot be written");
  out << text;
  if (!out) throw std::runtime_error(path + ": write failed");
}

}  // namespace

namespace {

// How far under the ceiling a decoded clip's peak is aimed when the codec has pushed it over, and the
// least room it must leave.
constexpr double kCodecPeakAimDb = 0.1;
constexpr double kCodecPeakRoomDb = 0.05;

// The qualities a clip is tried at, in order: sharp transients come back from the codec with higher
// peaks than they went in with, and a finer encoding keeps them closer than lowering the clip would.
// An overshoot up to kLowerAtMostDb is taken off the clip's level instead, at the quality it has.
constexpr float kClipQualities[] = {kClipQuality, 0.6f, 0.8f};
constexpr double kLowerAtMostDb = 0.5;

RenderedClip RenderOne(const Content& content, const Clip& clip) {
  RenderedClip out;
  out.clip = &clip;
  out.family = content.FindFamily(clip.family);
  Stereo audio = RenderClip(clip, *out.family);
  Normalise(audio, TargetLevel(content, clip), Ceiling(content, clip));
  // The role ceilings shape the synthesised clip; what the game plays must keep under the global one.
  const double ceiling = content.levels.ceiling_dbfs;
  const Stereo rendered = audio;
  for (size_t q = 0; q < std::size(kClipQualities); ++q) {
    const bool last = q + 1 == std::size(kClipQualities);
    audio = rendered;
    out.lowered_db = 0;
    for (int round = 0; round < 4; ++round) {
      out.quality = kClipQualities[q];
      out.ogg = EncodeOggVorbis(Quantise(audio), static_cast<int>(kSampleRate), 2, out.quality, SerialOf(clip.name));
      out.pcm = DecodeOgg(out.ogg, clip.name).samples;
      out.loudness = MeasurePcm(out.pcm);
      if (out.loudness.peak_dbfs <= ceiling - kCodecPeakRoomDb) return out;
      const double lower_db = out.loudness.peak_dbfs - (ceiling - kCodecPeakAimDb);
      if (out.lowered_db + lower_db > kLowerAtMostDb && !last) break;  // a finer quality first
      out.lowered_db += lower_db;
      const double gain = std::pow(10.0, -lower_db / 20.0);
      for (float& s : audio.left) s = static_cast<float>(s * gain);
      for (float& s : audio.right) s = static_cast<float>(s * gain);
    }
  }
  throw LevelError("clip '" + clip.name + "': its decoded peak stays at " + std::to_string(out.loudness.peak_dbfs) +
                   " dBFS, over the ceiling of " + std::to_string(ceiling) + " dBFS");
}

}  // namespace

std::vector<RenderedClip> RenderAll(const Content& content) {
  std::vector<RenderedClip> rendered(content.clips.size());
  // A few workers take clips in turn; each result lands in its clip's place.
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 3);
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < content.clips.size();) {
      try {
        rendered[i] = RenderOne(content, content.clips[i]);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return rendered;
}

std::vector<FamilyMix> CheckFamilyMixes(const Content& content, const std::vector<RenderedClip>& clips,
                                        bool throw_on_clipping) {
  std::vector<FamilyMix> mixes;
  for (const Family& family : content.families) {
    std::vector<const RenderedClip*> members;
    for (const RenderedClip& clip : clips) {
      // Families are compared by address, so `clips` must come from RenderAll on this same content
      // object, not on a copy.
      if (clip.family == &family && IsVerse(*clip.clip)) members.push_back(&clip);
    }
    if (members.empty()) continue;
    // The stable sort keeps equally loud clips in content order, so the choice below is the same
    // on every run.
    std::stable_sort(members.begin(), members.end(), [](const RenderedClip* a, const RenderedClip* b) {
      return a->loudness.rms_dbfs > b->loudness.rms_dbfs;
    });
    std::vector<const RenderedClip*> loudest;
    std::vector<std::string> performers;
    for (const RenderedClip* member : members) {
      if (loudest.size() == static_cast<size_t>(content.levels.loudest_count)) break;
      const std::string performer = PerformerOf(member->clip->name);
      // Members come loudest first, so the first clip of a performer is its loudest. With blue1 at
      // -14 dB and blue2 at -16 dB, blue1 is taken and blue2 is skipped without using up one of
      // the loudest_count places.
      if (std::find(performers.begin(), performers.end(), performer) != performers.end()) continue;
      performers.push_back(performer);
      loudest.push_back(member);
    }
    members = loudest;
    FamilyMix mix;
    mix.family = family.name;
    std::vector<const Pcm*> pcms;
    for (const RenderedClip* member : members) {
      mix.loudest.push_back(member->clip->name);
      pcms.push_back(&member->pcm);
    }
    const SumPeak peak = PeakOfSumAt(pcms);
    mix.peak_of_sum = peak.peak;
    // Reaching the limit exactly already counts as a failure. The first family that fails ends the
    // check; without throwing, its peak is still recorded in the mixes.
    if (mix.peak_of_sum >= content.levels.mix_peak_max && throw_on_clipping) {
      const double seconds = static_cast<double>(peak.frame) / kSampleRate;
      std::ostringstream message;
      message << "family '" << family.name << "': the loudest " << members.size() << " clips (";
      for (size_t i = 0; i < mix.loudest.size(); ++i) message << (i ? ", " : "") << mix.loudest[i];
      message << ") sum to a peak of " << mix.peak_of_sum << " full scale at " << seconds << " s (step "
              << static_cast<int>(peak.frame / family.StepFrames()) << "), not under the mix_peak_max of "
              << content.levels.mix_peak_max << "; lower their levels or spread their hits apart";
      throw LevelError(message.str());
    }
    mixes.push_back(mix);
  }
  return mixes;
}

std::string EventsJson(const Clip& clip, const Family& family) {
  using nlohmann::ordered_json;
  struct Row {
    int64_t frame;
    size_t track;
    const Event* event;
  };
  std::vector<Row> rows;
  for (size_t t = 0; t < clip.tracks.size(); ++t) {
    for (const Event& event : clip.tracks[t].events) rows.push_back({StepFrame(family, event.step), t, &event});
  }
  // Events were gathered track by track; the stable sort puts them in time order while those on
  // the same frame keep their track order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.frame < b.frame; });
  const int64_t frames = ClipFrames(clip, family);
  ordered_json root;
  root["name"] = clip.name;
  root["family"] = family.name;
  root["role"] = clip.role;
  root["bpm"] = family.bpm;
  root["seconds"] = static_cast<double>(frames) / kSampleRate;
  root["frames"] = frames;
  root["tail_frames"] = TailFrames(clip, family);
  ordered_json list = ordered_json::array();
  for (const Row& row : rows) {
    const Event& event = *row.event;
    // An event that runs past the clip's last frame is cut there. Taking the end from the step
    // grid, not from a rounded length, makes an event that starts on that step begin exactly where
    // this one ends.
    const int64_t end = std::min(frames, StepFrame(family, event.step + event.length));
    ordered_json item;
    item["onset"] = static_cast<double>(row.frame) / kSampleRate;
    item["length"] = static_cast<double>(end - row.frame) / kSampleRate;
    item["kind"] = event.is_note ? "note" : "hit";
    item["pitch"] = event.is_note ? event.pitch : 0;
    // A note sounds through its track's instrument, while a hit names its own sound and gets pitch
    // 0.
    item["sound"] = event.is_note ? clip.tracks[row.track].instrument : event.sound;
    item["velocity"] = event.velocity;
    item["step"] = event.step;
    list.push_back(item);
  }
  root["events"] = list;
  // The ordered JSON type keeps keys in the order they were inserted, so equal input gives equal
  // text.
  return root.dump(1) + "\n";
}

Report Generate(const Content& content, const std::string& out_folder, bool check_mix) {
  namespace fs = std::filesystem;
  Report report;
  report.clips = RenderAll(content);
  report.mixes = CheckFamilyMixes(content, report.clips, check_mix);

  std::error_code error;
  fs::create_directories(fs::path(out_folder) / "events", error);
  if (error) throw std::runtime_error(out_folder + ": cannot create the folder (" + error.message() + ")");
  for (const RenderedClip& rendered : report.clips) {
    const fs::path clip_file = fs::path(out_folder) / (rendered.clip->name + ".ogg");
    WriteBytes(clip_file.string(), rendered.ogg);
    // A WAV of an older build would be found beside it by nothing, but would still be shipped.
    fs::remove(fs::path(out_folder) / (rendered.clip->name + ".wav"), error);
    report.bytes_written += rendered.ogg.size();
    const std::string events = EventsJson(*rendered.clip, *rendered.family);
    WriteText((fs::path(out_folder) / "events" / (rendered.clip->name + ".json")).string(), events);
    report.bytes_written += events.size();
  }
  return report;
}

}  // namespace musicgen
