// An audio back-end for benchmarks: renders every frame's audio like the offline one, then throws it
// away, so a long run keeps no session in memory.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"

class DiscardingBackend final : public engine::AudioBackend {
 public:
  void Open(engine::Mixer& mixer) override { mixer_ = &mixer; }
  void Close() override { mixer_ = nullptr; }
  int64_t CommitFrame(double real_time) override { return std::llround(real_time * engine::Mixer::kSampleRate); }
  void AfterCommit(int64_t commit_frame) override {
    if (!mixer_) return;
    while (rendered_ < commit_frame) {
      const int n = static_cast<int>(std::min<int64_t>(kBlock, commit_frame - rendered_));
      mixer_->Render(scratch_.data(), n);
      rendered_ += n;
    }
  }
  std::string_view name() const override { return "discard"; }

 private:
  static constexpr int kBlock = 1024;
  engine::Mixer* mixer_ = nullptr;
  int64_t rendered_ = 0;
  std::vector<float> scratch_ = std::vector<float>(2 * kBlock);
};
