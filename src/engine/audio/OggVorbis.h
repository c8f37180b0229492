// Ogg Vorbis clip images (what the content ships its clips as) read from memory through libvorbisfile
// alone: what a stream holds, and its samples as 16-bit PCM. Nothing here touches files or threads,
// so the browser build compiles this file as it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The most a clip image may hold, checked before any sample memory is taken: a damaged length field
// must not turn a small file into a huge allocation. Ten minutes at 48 kHz is far more than a verse
// or the menu loop needs.
constexpr int64_t kMaxOggClipFrames = int64_t(10) * 60 * 48000;
// The largest image read at all (a clip of ours is well under a megabyte).
constexpr size_t kMaxOggClipBytes = size_t(32) << 20;

// What a Vorbis stream holds, from its headers and its last page.
struct OggVorbisInfo {
  int channels = 0;
  int sample_rate = 0;
  int64_t frames = 0;
};

// The checksum an Ogg page carries (bytes 22 to 25), computed over the whole page given.
uint32_t OggPageChecksum(std::span<const uint8_t> page);

// Whether an image starts as an Ogg stream does (the capture pattern "OggS").
bool LooksLikeOgg(std::span<const uint8_t> bytes);

// Reads what a single Vorbis stream of one or two channels holds without decoding its audio: every page
// is checked (whole, intact, in turn, the last one closing the stream at the image's end), the
// channels and rate come from its identification header and its length from its last page, as for a
// stream that starts at zero (every encoder's output does). False with one line saying what is wrong
// in `error` (never reads past `bytes`).
bool InspectOggVorbis(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::string& error);

// Checks the stream as InspectOggVorbis does and decodes it into interleaved 16-bit samples, exactly
// `info.frames` frames of them. A stream the decoder refuses, or whose audio ends before (or runs
// past) the length its last page states, is an error rather than a clip with a hole in it; `pcm` is
// then empty.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::vector<int16_t>& pcm,
                     std::string& error);

}  // namespace engine
