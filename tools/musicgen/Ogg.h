// Encoding the game's clips as Ogg Vorbis (what the content ships) and reading a clip file of either
// kind back as 16-bit samples, through the engine's own decoders (engine/audio: OggVorbis, Wav), so
// the tool and the game read a clip alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musicgen {

// A clip's samples: interleaved, 16-bit.
struct ClipSamples {
  int sample_rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// The Vorbis quality the clips are encoded at (-0.1 ... 1.0; 0.4 is about 128 kbit/s in stereo).
constexpr float kClipQuality = 0.4f;

// An Ogg Vorbis image of interleaved 16-bit samples, in variable bit rate at `quality`, the stream
// numbered `serial`. The same samples, quality and serial give the same bytes with the same library.
// Throws std::runtime_error when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int sample_rate, int channels, float quality,
                                     uint32_t serial);

// A stream number of a clip's own, from its name, so rebuilding one clip never renumbers another.
uint32_t SerialOf(const std::string& name);

// Decodes an Ogg Vorbis image through the game's own decoder; throws std::runtime_error naming
// `what` and the fault.
ClipSamples DecodeOgg(const std::vector<uint8_t>& image, const std::string& what);

// Reads a clip file, Ogg Vorbis or 16-bit PCM WAV (by its first bytes); throws std::runtime_error naming
// the path and the fault (a WAV image as the game would refuse it, or one of floats).
ClipSamples ReadClip(const std::string& path);

}  // namespace musicgen
