// libvorbisenc drives the encoding; the stream is written page by page into memory. Encoding runs
// in one thread per clip with no shared state, so its bytes do not depend on scheduling.
#include "musicgen/Ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/audio/OggVorbis.h"
#include "engine/audio/Wav.h"

namespace musicgen {

namespace {

// Turns interleaved 16-bit samples into an Ogg Vorbis image in memory, and turns such images or
// clip files back into samples. When encoding, samples pass through the analysis state as blocks,
// then packets, then pages, and each page is copied out here at once because its memory belongs to
// the stream. Decoding is left to the engine, whose reported errors become exceptions.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// The encoder's state, cleared in reverse order of creation whatever happens.
struct Encoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  // Set only after dsp, block and stream are initialised, so a refused setup that throws earlier
  // clears just info and comment.
  bool analysing = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (analysing) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int sample_rate, int channels, float quality,
                                     uint32_t serial) {
  // Also protects the division by the channel count below.
  if (channels < 1) throw std::runtime_error("Ogg Vorbis: a clip needs a channel");
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, sample_rate, quality) != 0)
    throw std::runtime_error("Ogg Vorbis: the encoder refuses " + std::to_string(sample_rate) + " Hz at quality " +
                             std::to_string(quality));
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, static_cast<int>(serial));
  e.analysing = true;

  std::vector<uint8_t> out;
  ogg_packet identification, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &identification, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &identification);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  // The headers on pages of their own, so the audio begins on a fresh page.
  while (ogg_stream_flush(&e.stream, &page) != 0) AppendPage(page, out);

  // Integer division drops an incomplete last frame: 7 samples in 2 channels give 3 frames.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  constexpr size_t kChunk = 1024;
  bool ended = false;
  for (size_t at = 0; !ended;) {
    // With 2500 frames the passes take 1024, 1024 and 452, then n is 0 and the end is signalled.
    const size_t n = std::min(kChunk, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
      // The encoder wants one float array per channel, so the interleaved samples are split;
      // -32768 becomes -1.0.
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
      at += n;
    }
    // One chunk may complete no block or several, so everything ready is drained before more
    // samples go in.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) {
          AppendPage(page, out);
          // The loop ends on the stream's last page, not on the last sample, because the encoder
          // still holds audio when the input runs out.
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }
  return out;
}

// The same name gives the same serial on every run, which keeps the encoded bytes repeatable;
// overflow wraps at 32 bits.
uint32_t SerialOf(const std::string& name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return hash;
}

ClipSamples DecodeOgg(const std::vector<uint8_t>& image, const std::string& what) {
  engine::OggVorbisInfo info;
  ClipSamples wav;
  std::string error;
  if (!engine::DecodeOggVorbis(image, info, wav.samples, error)) throw std::runtime_error(what + ": " + error);
  wav.sample_rate = info.sample_rate;
  wav.channels = info.channels;
  return wav;
}

ClipSamples ReadClip(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The content decides the format, not the file extension; anything that does not look like Ogg
  // is parsed as WAV.
  if (engine::LooksLikeOgg(bytes)) return DecodeOgg(bytes, path);
  engine::WavData wav;
  std::string error;
  if (!engine::ParseWav(bytes, wav, error, engine::WavSamples::Pcm16AsIs))
    throw std::runtime_error(path + ": " + error);
  // The clips are 16-bit; a float image is not one the generator made.
  if (wav.pcm16.empty() && !wav.samples.empty()) throw std::runtime_error(path + ": only 16-bit PCM is supported");
  return {wav.sample_rate, wav.channels, std::move(wav.pcm16)};
}

}  // namespace musicgen
