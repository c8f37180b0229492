// The mixer and the picture decoding against the libraries a port could have used instead, on the
// same data. Mixing: 16 of the generated clips looping for 10 s of 48 kHz stereo float output, each at
// full volume, through our mixer with its limiter on and off, SDL_mixer and OpenAL Soft (its loopback
// device, its limiter on and off). Decoding: every generated picture read by our own reader of plain
// PNGs, by SDL_image and by libpng's simplified API. Each contender reports the median of its
// repetitions; the ratios to ours close the run.
//
// SDL_mixer has no way to render into a buffer, so it plays to SDL's disk driver (to /dev/null) and
// is timed by the audio thread's CPU time while it mixes; that thread costs something with nothing to
// mix too, so the same 10 s with no voice are timed and SDL_mixer's figure is taken net of them. The
// others are timed on the calling thread. Before the timing each contender's output is measured once:
// the unlimited ones (ours with the limiter off, SDL_mixer, OpenAL Soft without its limiter) must agree
// on the level, or the comparison is not of the same work and the run fails.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/render/PictureLoad.h"
#include "game/app/Content.h"

namespace {

namespace fs = std::filesystem;

constexpr int kClips = 16;
constexpr int kSeconds = 10;
constexpr int kOutputFrames = kSeconds * engine::kAudioSampleRate;
constexpr int kBlock = 512;

fs::path ContentFolder() {
  engine::Settings settings;
  return mixstage::FindContentFolder(settings);
}

// The first 16 generated clips by name, so every contender plays the same ones.
std::vector<fs::path> ClipFiles() {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ContentFolder() / "audio", error))
    if (entry.path().extension() == ".ogg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.size() > kClips) files.resize(kClips);
  return files;
}

std::vector<fs::path> PictureFiles() {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(ContentFolder() / "art", error))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

const std::vector<std::shared_ptr<engine::AudioClip>>& Clips() {
  static const auto clips = [] {
    std::vector<std::shared_ptr<engine::AudioClip>> loaded;
    for (const fs::path& file : ClipFiles())
      if (auto clip = engine::AudioClip::LoadFile(file)) loaded.push_back(clip);  // decoded before any contender runs
    return loaded;
  }();
  return clips;
}

bool EnoughClips(benchmark::State& state) {
  if (Clips().size() == kClips) return true;
  state.SkipWithError("the generated clips are missing; build the content first");
  return false;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The level of an output: RMS over every sample, in dB below full scale, and the largest sample.
struct Level {
  double sum_of_squares = 0;
  int64_t samples = 0;
  float peak = 0;

  void Add(const float* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      sum_of_squares += double(s[i]) * double(s[i]);
      peak = std::max(peak, std::fabs(s[i]));
    }
    samples += int64_t(n);
  }
  double RmsDb() const { return samples ? 10 * std::log10(sum_of_squares / double(samples)) : -999; }
  void Report(benchmark::State& state) const {
    state.counters["rms_dBFS"] = RmsDb();
    state.counters["peak"] = peak;
  }
};

// --- our mixer: 16 looping voices, a commit every 800 frames as the frame loop makes them ---

void MixOursOnce(bool limiting, std::vector<float>& out, Level* level) {
  engine::Mixer mixer;
  mixer.set_limiting(limiting);
  for (const auto& clip : Clips()) mixer.Play({.clip = clip, .loop = true});
  int64_t next_commit = 0;
  for (int64_t frame = 0; frame < kOutputFrames; frame += kBlock) {
    if (frame >= next_commit) {
      mixer.Commit(frame);
      mixer.Collect();
      next_commit = frame + 800;
    }
    mixer.Render(out.data(), kBlock);
    if (level) level->Add(out.data(), out.size());
  }
}

void BM_MixOurs(benchmark::State& state) {
  if (!EnoughClips(state)) return;
  const bool limiting = state.range(0) != 0;
  std::vector<float> out(2 * kBlock);
  Level level;
  MixOursOnce(limiting, out, &level);
  for (auto _ : state) {
    MixOursOnce(limiting, out, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  level.Report(state);
  state.SetLabel(limiting ? "limiter on" : "limiter off");
}

// --- SDL_mixer ---

struct SdlMixerRun {
  std::mutex mutex;
  std::condition_variable done;
  int64_t frames = -1;  // -1: not counting
  double started = 0, cpu = 0;
  Level* level = nullptr;  // set for the one run that measures the output
};
SdlMixerRun sdl_run;

void CountMixed(void*, Uint8* stream, int bytes) {
  std::lock_guard lock(sdl_run.mutex);
  if (sdl_run.frames < 0) return;
  if (sdl_run.frames == 0) sdl_run.started = ThreadCpuSeconds();
  if (sdl_run.level) sdl_run.level->Add(reinterpret_cast<const float*>(stream), size_t(bytes) / sizeof(float));
  sdl_run.frames += bytes / int(2 * sizeof(float));
  if (sdl_run.frames >= kOutputFrames + kBlock) {
    // The first block's mixing came before the clock was read: one block more makes 10 s timed.
    sdl_run.cpu = ThreadCpuSeconds() - sdl_run.started;
    sdl_run.frames = -1;
    sdl_run.done.notify_all();
  }
}

// Mixes 10 s on SDL_mixer's audio thread; its CPU time.
double SdlMixerOnce(const std::vector<Mix_Chunk*>& chunks, Level* level) {
  for (int i = 0; i < int(chunks.size()); ++i) Mix_PlayChannel(i, chunks[size_t(i)], -1);
  std::unique_lock lock(sdl_run.mutex);
  sdl_run.level = level;
  sdl_run.frames = 0;
  sdl_run.done.wait(lock, [] { return sdl_run.frames < 0; });
  sdl_run.level = nullptr;
  const double cpu = sdl_run.cpu;
  lock.unlock();
  Mix_HaltChannel(-1);
  return cpu;
}

// With the argument 0 no voice plays: what the audio thread costs with nothing to mix.
void BM_MixSdlMixer(benchmark::State& state) {
  if (!EnoughClips(state)) return;
  const int voices = int(state.range(0));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // a 1 ms rest per block, so the idle thread does not spin
  // The disk driver warns on every open that it writes a file; the file is /dev/null.
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(engine::kAudioSampleRate, AUDIO_F32SYS, 2, kBlock) != 0) {
    state.SkipWithError((std::string("SDL_mixer cannot open its output: ") + Mix_GetError()).c_str());
    return;
  }
  Mix_AllocateChannels(kClips);
  std::vector<Mix_Chunk*> chunks;
  for (const fs::path& file : ClipFiles()) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
      state.SkipWithError(("SDL_mixer cannot read " + file.string() + ": " + Mix_GetError()).c_str());
      break;
    }
    chunks.push_back(chunk);
  }
  if (int(chunks.size()) == kClips) {
    chunks.resize(size_t(voices));
    Mix_SetPostMix(CountMixed, nullptr);
    Level level;
    SdlMixerOnce(chunks, &level);
    for (auto _ : state) state.SetIterationTime(SdlMixerOnce(chunks, nullptr));
    Mix_SetPostMix(nullptr, nullptr);
    level.Report(state);
    state.SetLabel(voices ? "unlimited" : "no voice: the audio thread's own cost");
  }
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- OpenAL Soft through its loopback device ---

void BM_MixOpenAl(benchmark::State& state) {
  if (!EnoughClips(state)) return;
  const bool limiter = state.range(0) != 0;
  auto open_loopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open_loopback ? open_loopback(nullptr) : nullptr;
  if (!device || !render) {
    state.SkipWithError("OpenAL Soft has no loopback device");
    return;
  }
  const ALCint attributes[] = {ALC_FREQUENCY,           engine::kAudioSampleRate,       ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,         ALC_FORMAT_TYPE_SOFT,           ALC_FLOAT_SOFT,
                               ALC_OUTPUT_LIMITER_SOFT, limiter ? ALC_TRUE : ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    state.SkipWithError("OpenAL Soft cannot render 48 kHz stereo float");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return;
  }
  // A stereo clip's channels straight to the two outputs, at the gain the others play it at; without
  // this OpenAL places them as two speakers in space.
  const bool direct = alIsExtensionPresent("AL_SOFT_direct_channels");
  std::vector<ALuint> buffers(kClips), sources(kClips);
  alGenBuffers(kClips, buffers.data());
  alGenSources(kClips, sources.data());
  for (int i = 0; i < kClips; ++i) {
    const auto& clip = Clips()[size_t(i)];
    // The clip's own samples, 16-bit or float, as our mixer reads them.
    const bool stereo = clip->channels() == 2;
    if (clip->is_pcm16())
      alBufferData(buffers[size_t(i)], stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->pcm16().data(),
                   ALsizei(clip->pcm16().size() * sizeof(int16_t)), engine::kAudioSampleRate);
    else
      alBufferData(buffers[size_t(i)], stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32,
                   clip->samples().data(), ALsizei(clip->samples().size() * sizeof(float)), engine::kAudioSampleRate);
    alSourcei(sources[size_t(i)], AL_BUFFER, ALint(buffers[size_t(i)]));
    alSourcei(sources[size_t(i)], AL_LOOPING, AL_TRUE);
    if (direct) alSourcei(sources[size_t(i)], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
  std::vector<float> out(2 * kBlock);
  auto once = [&](Level* level) {
    alSourceRewindv(kClips, sources.data());
    alSourcePlayv(kClips, sources.data());
    for (int frame = 0; frame < kOutputFrames; frame += kBlock) {
      render(device, out.data(), kBlock);
      if (level) level->Add(out.data(), out.size());
    }
  };
  Level level;
  once(&level);
  for (auto _ : state) {
    once(nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  level.Report(state);
  state.SetLabel(std::string(limiter ? "limiter on" : "limiter off") + (direct ? "" : ", channels placed in space"));
  alSourceStopv(kClips, sources.data());
  alDeleteSources(kClips, sources.data());
  alDeleteBuffers(kClips, buffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

// --- decoding every picture ---

// Every generated picture must decode; a contender that fails on one fails its run.
bool EnoughPictures(benchmark::State& state, const std::vector<fs::path>& files) {
  if (!files.empty()) return true;
  state.SkipWithError("the generated pictures are missing; build the content first");
  return false;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Our reader: the plain PNGs our art generator writes are decoded by the engine itself (anything else
// would go to SDL_image, which the label would say).
void BM_DecodeOurs(benchmark::State& state) {
  const auto files = PictureFiles();
  if (!EnoughPictures(state, files)) return;
  size_t plain = 0;
  for (const fs::path& file : files)
    if (SDL_Surface* surface = engine::DecodePlainPng(ReadFile(file))) {
      ++plain;
      SDL_FreeSurface(surface);
    }
  for (auto _ : state)
    for (const fs::path& file : files) {
      SDL_Surface* surface = engine::LoadPicture(file.string());
      if (!surface) {
        state.SkipWithError(("cannot decode " + file.string()).c_str());
        return;
      }
      benchmark::DoNotOptimize(surface);
      SDL_FreeSurface(surface);
    }
  state.SetLabel(std::to_string(files.size()) + " pictures, " +
                 (plain == files.size() ? "all plain" : std::to_string(files.size() - plain) + " through SDL_image"));
}

void BM_DecodeSdlImage(benchmark::State& state) {
  const auto files = PictureFiles();
  if (!EnoughPictures(state, files)) return;
  for (auto _ : state)
    for (const fs::path& file : files) {
      SDL_Surface* surface = IMG_Load(file.c_str());
      if (!surface) {
        state.SkipWithError(("SDL_image cannot decode " + file.string() + ": " + IMG_GetError()).c_str());
        return;
      }
      benchmark::DoNotOptimize(surface);
      SDL_FreeSurface(surface);
    }
  state.SetLabel(std::to_string(files.size()) + " pictures");
}

void BM_DecodeLibpng(benchmark::State& state) {
  const auto files = PictureFiles();
  if (!EnoughPictures(state, files)) return;
  std::vector<png_byte> pixels;
  for (auto _ : state)
    for (const fs::path& file : files) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      bool read = png_image_begin_read_from_file(&image, file.c_str()) != 0;
      if (read) {
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
      }
      if (!read) {
        state.SkipWithError(("libpng cannot decode " + file.string() + ": " + image.message).c_str());
        png_image_free(&image);
        return;
      }
      benchmark::DoNotOptimize(pixels.data());
    }
  state.SetLabel(std::to_string(files.size()) + " pictures");
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_MixOurs)
    ->ArgName("limiter")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MixSdlMixer)
    ->ArgName("voices")
    ->Arg(kClips)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MixOpenAl)
    ->ArgName("limiter")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeSdlImage)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Prints the table as usual and keeps every median (and the output level each run measured).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only for a terminal: a log of the run stays plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (run.error_occurred) {
        failed_.push_back(name + ": " + run.error_message);
        continue;
      }
      if (run.aggregate_name != "median") continue;
      // A manually timed run (SDL_mixer's audio thread) reports its CPU time as its time.
      medians_[name] = run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      if (auto it = run.counters.find("rms_dBFS"); it != run.counters.end()) levels_[name] = it->second;
    }
  }
  // The median CPU time of `name`, or a negative number when it did not run.
  double Median(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? -1 : it->second;
  }
  double LevelDb(const std::string& name) const {
    auto it = levels_.find(name);
    return it == levels_.end() ? -999 : it->second;
  }
  const std::vector<std::string>& failed() const { return failed_; }

 private:
  std::map<std::string, double> medians_, levels_;
  std::vector<std::string> failed_;
};

void PrintRatio(const char* what, double ours, double theirs) { std::printf("  %-56s %.2f x\n", what, ours / theirs); }

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetPrintToStderr(false);
  // Every picture's pixels are new memory. With glibc's defaults a large block comes fresh from the
  // kernel or from a heap its last free gave back, whichever what ran before left in place, and the
  // kernel's zeroing of it was half of a decoding figure that moved by a factor of two between runs;
  // kept on the heap, every contender's memory costs the same each time.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!reporter.failed().empty()) {
    std::fprintf(stderr, "bench_peers: runs failed, so no ratios:\n");
    for (const std::string& line : reporter.failed()) std::fprintf(stderr, "  %s\n", line.c_str());
    return 1;
  }
  const double ours_on = reporter.Median("BM_MixOurs/limiter:1"), ours_off = reporter.Median("BM_MixOurs/limiter:0");
  const double sdl = reporter.Median("BM_MixSdlMixer/voices:16"), sdl_idle = reporter.Median("BM_MixSdlMixer/voices:0");
  const double al_on = reporter.Median("BM_MixOpenAl/limiter:1"), al_off = reporter.Median("BM_MixOpenAl/limiter:0");
  const double ours = reporter.Median("BM_DecodeOurs"), image = reporter.Median("BM_DecodeSdlImage"),
               png = reporter.Median("BM_DecodeLibpng");
  // A filtered run (--benchmark_filter) prints the ratios of what it ran.
  const bool mixing = ours_on > 0 && ours_off > 0 && sdl > 0 && sdl_idle >= 0 && al_on > 0 && al_off > 0;
  const bool decoding = ours > 0 && image > 0 && png > 0;
  if (mixing) {
    // The unlimited outputs are the same sum of the same clips; a level apart means different work.
    const double reference = reporter.LevelDb("BM_MixOurs/limiter:0");
    for (const char* peer : {"BM_MixSdlMixer/voices:16", "BM_MixOpenAl/limiter:0"})
      if (std::fabs(reporter.LevelDb(peer) - reference) > 0.5) {
        std::fprintf(stderr, "bench_peers: %s's output is at %.2f dBFS, ours unlimited at %.2f: not the same output\n",
                     peer, reporter.LevelDb(peer), reference);
        return 1;
      }
    if (sdl - sdl_idle <= 0) {
      std::fprintf(stderr, "bench_peers: SDL_mixer cost no more with 16 voices than with none: no figure\n");
      return 1;
    }
  }
  if (mixing || decoding) std::printf("Medians of CPU time, ours over the peer's (below 1: ours costs less):\n");
  if (mixing) {
    std::printf("  (SDL_mixer net of its audio thread's cost with no voice: %.1f - %.1f ms per %d s)\n", sdl, sdl_idle,
                kSeconds);
    PrintRatio("mixing, limiter on:  ours / SDL_mixer (net)", ours_on, sdl - sdl_idle);
    PrintRatio("mixing, limiter off: ours / SDL_mixer (net)", ours_off, sdl - sdl_idle);
    PrintRatio("mixing, limiter on:  ours / OpenAL Soft, its limiter off", ours_on, al_off);
    PrintRatio("mixing, limiter off: ours / OpenAL Soft, its limiter off", ours_off, al_off);
    PrintRatio("mixing, limiters on: ours / OpenAL Soft", ours_on, al_on);
  }
  if (decoding) {
    PrintRatio("decoding: ours / SDL_image", ours, image);
    PrintRatio("decoding: ours / libpng simplified", ours, png);
    PrintRatio("decoding: SDL_image / libpng simplified", image, png);
  }
  return 0;
}
