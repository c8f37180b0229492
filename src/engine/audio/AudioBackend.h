// Where the mix goes: the interface between the Audio system and an output (sound card or memory).
// Every call is made on the frame-loop thread; a back-end may call Mixer::Render from its own thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class Mixer;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts pulling audio from `mixer`, which outlives the back-end's use of it (until Close).
  virtual void Open(Mixer& mixer) = 0;
  // Stops output; after it returns the back-end never touches the mixer again.
  virtual void Close() = 0;
  // The output frame on which this frame's commands take effect, given the frame's real time in seconds.
  virtual int64_t CommitFrame(double real_time) = 0;
  // Called right after each commit with its frame (the offline back-end renders up to it).
  virtual void AfterCommit(int64_t commit_frame) {}
  // A short name for log lines and tests ("offline", "sdl", "silent").
  virtual std::string_view name() const = 0;
};

}  // namespace engine
