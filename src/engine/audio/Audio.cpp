// The audio system's registration lives in the engine's resources under a fixed path, so each engine
// (the program's, or one test's) has its own and no global is needed.
#include "engine/audio/Audio.h"

#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/HeapTrim.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {

constexpr const char* kRegistrationPath = "engine/audio/current";

void Register(Engine& engine, Audio* audio) {
  // The resources never own the audio system: the deleter does nothing.
  engine.resources().AddAsset<Audio>(kRegistrationPath, std::shared_ptr<Audio>(audio, [](Audio*) {}));
}

}  // namespace

Audio::Audio(Engine& engine, std::unique_ptr<AudioBackend> backend) : engine_(engine), backend_(std::move(backend)) {
  previous_ = Find(engine_);
  Register(engine_, this);
  backend_->Open(mixer_);
  // The mix goes on (silent while paused) under whatever suspends the application.
  engine_.loop().AddHook(
      FramePhase::Audio, this, [this] { CommitFrame(); }, /*while_suspended=*/true);
  // A paused application is silent, as a phone silences a game its advertisement or another app
  // covers. Voices keep their timing, so music resumes in step.
  engine_.app().on_pause.Subscribe(this, [this](bool paused) { mixer_.master().SetMute(paused); });
}

Audio::~Audio() {
  engine_.loop().RemoveHooks(this);
  engine_.app().on_pause.Unsubscribe(this);
  backend_->Close();
  if (Find(engine_) == this) Register(engine_, previous_);
}

Audio* Audio::Find(Engine& engine) { return engine.resources().Load<Audio>(kRegistrationPath).get(); }

OfflineAudioBackend* Audio::offline() { return dynamic_cast<OfflineAudioBackend*>(backend_.get()); }

void Audio::CommitFrame() {
  mixer_.LoadQueuedClips();  // before the output frame is picked from the sound card's play head
  const int64_t frame = backend_->CommitFrame(engine_.time().real_time);
  mixer_.Commit(frame);
  backend_->AfterCommit(mixer_.commit_frame());
  mixer_.Collect();
  GiveBackIdleClips();
}

void Audio::GiveBackIdleClips() {
  // Every half second is soon enough: a theme's verses take megabytes, and they go seconds after use.
  constexpr uint64_t kEvery = 30;
  if (clip_idle_seconds_ <= 0 || ++commits_ % kEvery != 0) return;
  const double now = engine_.time().real_time;
  size_t freed = 0;
  engine_.resources().ForEach<AudioClip>([&](const std::shared_ptr<AudioClip>& clip) {
    if (!clip->loaded()) {
      last_held_.erase(clip.get());
      return;
    }
    auto [it, fresh] = last_held_.try_emplace(clip.get(), now);
    if (mixer_.Holds(*clip)) it->second = now;
    else if ((clip->let_go() || (!fresh && now - it->second >= clip_idle_seconds_)) && clip->Unload()) {
      last_held_.erase(it);
      freed += size_t(clip->frames()) * size_t(clip->channels()) * sizeof(int16_t);
    }
  });
  if (freed) NoteFreedMemory(freed);
}

}  // namespace engine
