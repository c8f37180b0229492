// Reading a clip file back in the generator: both kinds through the engine's decoders, and every
// file the game would refuse refused here too, naming the file.
#include "musicgen/Ogg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"
#include "engine/platform/TempDir.h"

namespace musicgen {
namespace {

// Fixture that turns bytes into a real file, since ReadClip takes a path. GoogleTest builds a new
// fixture for each test, so each gets its own dir_.
class ReadClipTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_.path() / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  testutil::TempDir dir_;
};

TEST_F(ReadClipTest, ReadsA16BitWavExactlyAndAnOggAtItsFormat) {
  const std::vector<float> floats = {0.5f, -0.5f, 0.25f, -1.0f, 1.0f, 0.0f};
  const ClipSamples wav = ReadClip(Write("a.wav", engine::EncodeWav(floats, 2, 44100, engine::WavFormat::Int16)));
  EXPECT_EQ(wav.sample_rate, 44100);
  EXPECT_EQ(wav.channels, 2);
  // The values fit a scale of 32767 with rounding: 0.5 gives 16383.5 and so 16384, and -1.0 gives
  // -32767, not -32768.
  EXPECT_EQ(wav.samples, (std::vector<int16_t>{16384, -16384, 8192, -32767, 32767, 0}));

  // 4800 interleaved stereo frames, a tenth of a second. Vorbis is lossy, so only the format and
  // the length are compared, not the samples.
  const std::vector<int16_t> tone(2 * 4800, 1000);
  const ClipSamples ogg = ReadClip(Write("a.ogg", EncodeOggVorbis(tone, 48000, 2, kClipQuality, SerialOf("a"))));
  EXPECT_EQ(ogg.sample_rate, 48000);
  EXPECT_EQ(ogg.channels, 2);
  EXPECT_EQ(ogg.Frames(), 4800);
}

TEST_F(ReadClipTest, RefusesWhatIsNotASixteenBitClipNamingTheFile) {
  std::vector<uint8_t> cut = engine::EncodeWav(std::vector<float>(64, 0.5f), 1, 48000, engine::WavFormat::Int16);
  // Thirty bytes end inside the usual 44-byte WAV header.
  cut.resize(30);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"floats.wav", engine::EncodeWav(std::vector<float>{0.5f, 0.25f}, 1, 48000, engine::WavFormat::Float32)},
      {"cut.wav", cut},
      {"text.wav", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    try {
      ReadClip(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& e) {
      // The match must sit at position 0, so the message has to begin with the full path.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(ReadClip((dir_.path() / "missing.wav").string()), std::runtime_error);
}

}  // namespace
}  // namespace musicgen
