// The mixer and the picture decoding against the libraries a port could have used instead, on the
// same data: 16 of the generated clips looping for 10 s of 48 kHz stereo float output through our
// mixer, SDL_mixer and OpenAL Soft (its loopback device, with its output limiter on and off); every
// generated picture decoded by SDL_image and by libpng's simplified API. Each contender reports the
// median of its repetitions; the ratios to ours close the run.
//
// SDL_mixer has no way to render into a buffer, so it plays to SDL's disk driver (to /dev/null) and
// is timed by the audio thread's CPU time while it mixes; the others are timed on the calling thread.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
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

// --- our mixer: 16 looping voices, a commit every 800 frames as the frame loop makes them ---

void BM_MixOurs(benchmark::State& state) {
  if (!EnoughClips(state)) return;
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    engine::Mixer mixer;
    for (const auto& clip : Clips()) mixer.Play({.clip = clip, .loop = true});
    int64_t next_commit = 0;
    for (int64_t frame = 0; frame < kOutputFrames; frame += kBlock) {
      if (frame >= next_commit) {
        mixer.Commit(frame);
        mixer.Collect();
        next_commit = frame + 800;
      }
      mixer.Render(out.data(), kBlock);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// --- SDL_mixer ---

struct SdlMixerRun {
  std::mutex mutex;
  std::condition_variable done;
  int64_t frames = -1;  // -1: not counting
  double started = 0, cpu = 0;
};
SdlMixerRun sdl_run;

void CountMixed(void*, Uint8*, int bytes) {
  std::lock_guard lock(sdl_run.mutex);
  if (sdl_run.frames < 0) return;
  if (sdl_run.frames == 0) sdl_run.started = ThreadCpuSeconds();
  sdl_run.frames += bytes / int(2 * sizeof(float));
  if (sdl_run.frames >= kOutputFrames + kBlock) {
    // The first block's mixing came before the clock was read: one block more makes 10 s timed.
    sdl_run.cpu = ThreadCpuSeconds() - sdl_run.started;
    sdl_run.frames = -1;
    sdl_run.done.notify_all();
  }
}

void BM_MixSdlMixer(benchmark::State& state) {
  if (!EnoughClips(state)) return;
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
  for (const fs::path& file : ClipFiles())
    if (Mix_Chunk* chunk = Mix_LoadWAV(file.c_str())) chunks.push_back(chunk);
  Mix_SetPostMix(CountMixed, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < int(chunks.size()); ++i) Mix_PlayChannel(i, chunks[size_t(i)], -1);
    std::unique_lock lock(sdl_run.mutex);
    sdl_run.frames = 0;
    sdl_run.done.wait(lock, [] { return sdl_run.frames < 0; });
    state.SetIterationTime(sdl_run.cpu);
    lock.unlock();
    Mix_HaltChannel(-1);
  }
  Mix_SetPostMix(nullptr, nullptr);
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- OpenAL Soft through its loopback device ---

void BM_MixOpenAl(benchmark::State& state) {
  if (!EnoughClips(state)) return;
  const bool limiter = state.range(0) != 0;
  auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open_loopback ? open_loopback(nullptr) : nullptr;
  if (!device || !render) {
    state.SkipWithError("OpenAL Soft has no loopback device");
    return;
  }
  const ALCint attributes[] = {ALC_FREQUENCY, engine::kAudioSampleRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_OUTPUT_LIMITER_SOFT,
                               limiter ? ALC_TRUE : ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    state.SkipWithError("OpenAL Soft cannot render 48 kHz stereo float");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return;
  }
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
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    alSourceRewindv(kClips, sources.data());
    alSourcePlayv(kClips, sources.data());
    for (int frame = 0; frame < kOutputFrames; frame += kBlock) render(device, out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(limiter ? "limiter on" : "limiter off");
  alSourceStopv(kClips, sources.data());
  alDeleteSources(kClips, sources.data());
  alDeleteBuffers(kClips, buffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

// --- decoding every picture ---

void BM_DecodeSdlImage(benchmark::State& state) {
  const auto files = PictureFiles();
  for (auto _ : state)
    for (const fs::path& file : files) {
      SDL_Surface* surface = IMG_Load(file.c_str());
      benchmark::DoNotOptimize(surface);
      SDL_FreeSurface(surface);
    }
  state.SetLabel(std::to_string(files.size()) + " pictures");
}

void BM_DecodeLibpng(benchmark::State& state) {
  const auto files = PictureFiles();
  std::vector<png_byte> pixels;
  for (auto _ : state)
    for (const fs::path& file : files) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&image, file.c_str())) continue;
      image.format = PNG_FORMAT_RGBA;
      pixels.resize(PNG_IMAGE_SIZE(image));
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
      benchmark::DoNotOptimize(pixels.data());
    }
  state.SetLabel(std::to_string(files.size()) + " pictures");
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_MixOurs)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_MixSdlMixer)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_MixOpenAl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeSdlImage)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Prints the table as usual and keeps every median for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A manually timed run (SDL_mixer's audio thread) reports its CPU time as its time.
    for (const Run& run : runs)
      if (run.aggregate_name == "median" && !run.error_occurred)
        medians_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
            run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
  }
  // CPU time of `name` over `base`; negative when either did not run.
  double Ratio(const std::string& name, const std::string& base) const {
    auto a = medians_.find(name), b = medians_.find(base);
    return a == medians_.end() || b == medians_.end() || b->second <= 0 ? -1 : a->second / b->second;
  }

 private:
  std::map<std::string, double> medians_;
};

void PrintRatio(const RatioReporter& r, const char* what, const std::string& name, const std::string& base) {
  const double ratio = r.Ratio(name, base);
  if (ratio < 0)
    std::printf("  %-44s not measured\n", what);
  else
    std::printf("  %-44s %.2f x\n", what, ratio);
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetPrintToStderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("Medians of CPU time, ours over the peer's (below 1: ours costs less):\n");
  PrintRatio(reporter, "mixing: ours / SDL_mixer", "BM_MixOurs", "BM_MixSdlMixer");
  PrintRatio(reporter, "mixing: ours / OpenAL Soft, limiter on", "BM_MixOurs", "BM_MixOpenAl/1");
  PrintRatio(reporter, "mixing: ours / OpenAL Soft, limiter off", "BM_MixOurs", "BM_MixOpenAl/0");
  PrintRatio(reporter, "decoding: SDL_image / libpng simplified", "BM_DecodeSdlImage", "BM_DecodeLibpng");
  return 0;
}
