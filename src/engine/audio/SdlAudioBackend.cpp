// SDL output. Thread ownership: Open, Close, CommitFrame and AfterCommit run on the frame-loop
// thread; Callback runs on SDL's audio thread and only calls Mixer::Render.
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace engine {

void SdlAudioBackend::AskSoundServerToHold(int frames) {
  // SDL's PulseAudio output asks the server to hold one buffer, and the server keeps even less of it
  // queued (8 ms of a 512-frame buffer): a callback that a busy machine wakes a few milliseconds late
  // finds the queue empty, and the server has played 128 frames of silence meanwhile. libpulse reads
  // the target length from PULSE_LATENCY_MSEC when the stream connects (PipeWire's PulseAudio server
  // too), so that is where the depth is asked for; a value the user set wins. Other drivers keep SDL's
  // own double buffering. Rounded down, so the queue never holds more than `frames`.
  const int milliseconds = frames * 1000 / Mixer::kSampleRate;
  setenv("PULSE_LATENCY_MSEC", std::to_string(std::max(1, milliseconds)).c_str(), /*overwrite=*/0);
}

void SdlAudioBackend::Open(Mixer& mixer) {
  mixer_ = &mixer;
  opened_at_ = std::chrono::steady_clock::now();
  last_commit_ = mixer.play_head();
  // Before SDL connects its stream, which is when libpulse reads it.
  AskSoundServerToHold(2 * buffer_frames_);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = static_cast<Uint16>(buffer_frames_);
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the device differs, so the callback always sees 48 kHz float stereo.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return;
  }
  latency_frames_ = 2 * std::max<int>(have.samples, 1);
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioBackend::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  mixer_ = nullptr;
}

void SdlAudioBackend::Callback(void* user, uint8_t* stream, int length) {
  auto* mixer = static_cast<Mixer*>(user);
  const int frames = length / static_cast<int>(Mixer::kChannels * sizeof(float));
  mixer->Render(reinterpret_cast<float*>(stream), frames);
}

int64_t SdlAudioBackend::CommitFrame(double real_time) {
  if (!mixer_) return last_commit_;
  int64_t frame;
  if (device_ != 0) {
    frame = mixer_->play_head() + latency_frames_;
  } else {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_at_).count();
    frame = static_cast<int64_t>(seconds * Mixer::kSampleRate);
  }
  last_commit_ = std::max(last_commit_, frame);
  return last_commit_;
}

void SdlAudioBackend::AfterCommit(int64_t commit_frame) {
  if (!mixer_ || device_ != 0) return;
  constexpr int kBlock = 1024;
  scratch_.resize(2 * kBlock);
  while (mixer_->play_head() < commit_frame) {
    const int n = static_cast<int>(std::min<int64_t>(kBlock, commit_frame - mixer_->play_head()));
    mixer_->Render(scratch_.data(), n);
  }
}

}  // namespace engine
