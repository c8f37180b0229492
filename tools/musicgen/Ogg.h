// Encoding the game's clips as Ogg Vorbis (what the content ships) and reading a clip file of either
// kind back as 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "musicgen/Wav.h"

namespace musicgen {

// The Vorbis quality the clips are encoded at (-0.1 ... 1.0; 0.4 is about 128 kbit/s in stereo).
constexpr float kClipQuality = 0.4f;

// An Ogg Vorbis image of interleaved 16-bit samples, in variable bit rate at `quality`, the stream
// numbered `serial`. The same samples, quality and serial give the same bytes with the same library.
// Throws std::runtime_error when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int sample_rate, int channels,
                                     float quality, uint32_t serial);

// A stream number of a clip's own, from its name, so rebuilding one clip never renumbers another.
uint32_t SerialOf(const std::string& name);

// Decodes an Ogg Vorbis image through the game's own decoder; throws std::runtime_error naming
// `what` and the fault.
WavData DecodeOgg(const std::vector<uint8_t>& image, const std::string& what);

// Reads a clip file, Ogg Vorbis or 16-bit WAV (by its first bytes); throws naming the path and the fault.
WavData ReadClip(const std::string& path);

}  // namespace musicgen
