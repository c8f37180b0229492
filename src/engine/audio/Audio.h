// The engine's audio system: a Mixer, the back-end it plays through, and the frame loop's Audio-phase
// hook that commits each frame's commands. The program makes one right after its Engine (so it is
// destroyed first) and picks the back-end:
//   engine::Engine engine;
//   engine::Audio audio(engine, std::make_unique<engine::SdlAudioBackend>());      // the desktop game
//   engine::Audio audio(engine, std::make_unique<engine::OfflineAudioBackend>());  // sim and tests
// It registers itself with that engine; AudioSource components find it with Audio::Find(engine).
// Without one, sources log a warning and stay silent. Frame-loop thread only.
#pragma once

#include <map>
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

  // Clips of the engine's resources opened from files give their samples back once no voice has held
  // them for this long (real seconds: 20 by default, longer than two passes of a performer's verses,
  // so a verse sung every other pass is not decoded again each time), or at once when let go (AudioClip::LetGo); the next play or
  // prefetch reads them again. 0 keeps them all.
  void set_clip_idle_seconds(double seconds) { clip_idle_seconds_ = seconds; }

 private:
  Engine& engine_;
  Mixer mixer_;
  std::unique_ptr<AudioBackend> backend_;
  Audio* previous_ = nullptr;

  // Gives back the samples of clips idle for clip_idle_seconds_ (looked over every few frames).
  void GiveBackIdleClips();
  double clip_idle_seconds_ = 20;
  uint64_t commits_ = 0;
  // When each loaded clip was last seen held by a voice (or first seen loaded).
  std::map<const AudioClip*, double> last_held_;
};

}  // namespace engine
