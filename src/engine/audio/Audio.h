// The engine's audio system: a Mixer, the back-end it plays through, and the frame loop's Audio-phase
// hook that commits each frame's commands. The program makes one right after its Engine (so it is
// destroyed first) and picks the back-end:
//   engine::Engine engine;
//   engine::Audio audio(engine, std::make_unique<engine::SdlAudioBackend>());      // the desktop game
//   engine::Audio audio(engine, std::make_unique<engine::OfflineAudioBackend>());  // sim and tests
// It registers itself with that engine; AudioSource components find it with Audio::Find(engine).
// Without one, sources log a warning and stay silent. Frame-loop thread only.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"

namespace engine {

class Engine;
class OfflineAudioBackend;

class Audio {
 public:
  // Opens the back-end and registers with the engine; a second Audio on one engine replaces the
  // first until it is destroyed.
  Audio(Engine& engine, std::unique_ptr<AudioBackend> backend);
  // Closes the back-end (no callback runs after this) and unregisters.
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The audio registered with this engine, or null.
  static Audio* Find(Engine& engine);

  // The mixer sources play through.
  Mixer& mixer() { return mixer_; }
  // The output chosen at construction.
  AudioBackend& backend() { return *backend_; }
  // The back-end when it is the offline one, else null.
  OfflineAudioBackend* offline();

  // The Audio-phase hook: stamps this frame's commands with the back-end's commit frame, lets the
  // back-end render, then retires finished voices.
  void CommitFrame();

 private:
  Engine& engine_;
  Mixer mixer_;
  std::unique_ptr<AudioBackend> backend_;
  Audio* previous_ = nullptr;
};

}  // namespace engine
