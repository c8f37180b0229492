// A WAV file written while the audio is made, so a long session is never held in memory; the
// header's sizes are filled in when it is finished. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "engine/audio/Wav.h"

namespace engine {

class WavStream {
 public:
  WavStream() = default;
  // Finishes the file if that was not done.
  ~WavStream();
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  // Creates (or truncates) the file; false with `error` when it cannot be written.
  bool Open(const std::filesystem::path& path, int channels, int sample_rate, WavFormat format, std::string& error);
  bool is_open() const { return file_ != nullptr; }
  // Appends interleaved samples. A failed write, or a file that would pass the 4 GiB a WAV can hold,
  // stops the writing there; Finish reports it.
  void Append(std::span<const float> samples);
  // Writes the sizes into the header and closes; false with `error` when anything failed.
  bool Finish(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  int channels_ = 2;
  int sample_rate_ = 48000;
  WavFormat format_ = WavFormat::Int16;
  uint64_t data_bytes_ = 0;
  std::string failure_;
  std::vector<uint8_t> buffer_;
};

}  // namespace engine
