/*
 * Writes a WAV file piece by piece. Open puts down a header with a data size of zero, Append
 * encodes and counts each block, and Finish returns to the start to write the real sizes. The
 * first failure is kept, stops further appends and is what Finish reports.
 */
#include "engine/audio/WavStream.h"

#include <limits>

namespace engine {
namespace {

// The RIFF chunk size (data + 36) must fit 32 bits.
constexpr uint64_t kLargestData = std::numeric_limits<uint32_t>::max() - 36;

}  // namespace

WavStream::~WavStream() {
  std::string ignored;
  if (file_) Finish(ignored);
}

bool WavStream::Open(const std::filesystem::path& path, int channels, int sample_rate, WavFormat format,
                     std::string& error) {
  path_ = path;
  channels_ = channels;
  sample_rate_ = sample_rate;
  format_ = format;
  data_bytes_ = 0;
  failure_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot open '" + path.string() + "' for writing";
    return false;
  }
  const std::vector<uint8_t> header = WavHeader(0, channels, sample_rate, format);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size())
    failure_ = "cannot write '" + path.string() + "'";
  return true;
}

void WavStream::Append(std::span<const float> samples) {
  if (!file_ || !failure_.empty()) return;
  buffer_.clear();
  AppendWavSamples(samples, format_, buffer_);
  // Tested before writing, so an oversized block is dropped whole and the header can still
  // describe what is there.
  if (data_bytes_ + buffer_.size() > kLargestData) {
    failure_ = "the mix in '" + path_.string() + "' ends where it would pass the 4 GiB a WAV file can hold";
    return;
  }
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failure_ = "cannot write '" + path_.string() + "'";
    return;
  }
  data_bytes_ += buffer_.size();
}

bool WavStream::Finish(std::string& error) {
  if (!file_) return failure_.empty();
  const std::vector<uint8_t> header = WavHeader(uint32_t(data_bytes_), channels_, sample_rate_, format_);
  // The header has the same length for any size, so this overwrites the first one exactly.
  const bool patched =
      std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  // Closed even if patching failed; buffered bytes may fail to reach the disk only here.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failure_.empty() && !(patched && closed)) failure_ = "cannot write '" + path_.string() + "'";
  error = failure_;
  return failure_.empty();
}

}  // namespace engine
