// Clips: WAV decoding of the supported formats, clear errors for broken or unsupported files,
// resampling to 48 kHz and the loudness figures.
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

#include "AudioFixture.h"
#include "engine/audio/ClipLoader.h"
#include "engine/audio/Wav.h"

namespace engine::testing_audio {
namespace {

// Checks that clips come out of WAV bytes, WAV files and raw samples with the right frames, rate
// and loudness, and that bad input yields null and a message naming the clip or path. Test images
// are built in memory by the encoder and then damaged or rearranged at fixed offsets: the fmt
// fields sit at bytes 20 to 35, the data chunk header at 36 and the samples at 44. Any change to
// the encoder's header layout therefore breaks these edits. The file tests write such images to
// the temporary folder and compare the loaded or lazily opened clip with the one parsed from
// memory. The last test goes through the engine's resources and binds a clip to an audio source by
// its path.
std::vector<uint8_t> Image(std::vector<float> samples, int channels, int rate, WavFormat format) {
  return EncodeWav(samples, channels, rate, format);
}

// Writes the low byte first, as RIFF files store numbers: 0xFFFE becomes FE FF. The caller must
// make sure that at + 1 is still inside the vector.
void Set16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
  bytes[at] = static_cast<uint8_t>(v);
  bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(AudioClipWav, DecodesSixteenBitAndFloatMonoAndStereo) {
  const std::vector<float> stereo = {0.5f, -0.5f, 0.25f, -1.0f, 0.0f, 0.75f};
  for (WavFormat format : {WavFormat::Int16, WavFormat::Float32}) {
    std::string error;
    auto clip = AudioClip::FromWavBytes("pair", Image(stereo, 2, 48000, format), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_EQ(clip->sample_rate(), 48000);
    // Sample takes a frame and a channel, so (1, 1) is interleaved element 1 * 2 + 1 = 3, the
    // -1.0. The tolerance of one 16-bit step covers rounding in the Int16 pass.
    EXPECT_NEAR(clip->Sample(1, 1), -1.0f, 1.0 / 32767);
    EXPECT_NEAR(clip->Sample(2, 1), 0.75f, 1.0 / 32767);
    // 16-bit samples are kept as they are, and play as exactly the floats the image decodes to.
    EXPECT_EQ(clip->is_pcm16(), format == WavFormat::Int16);
    WavData floats;
    ASSERT_TRUE(ParseWav(Image(stereo, 2, 48000, format), floats, error));
    for (int64_t i = 0; i < 6; ++i) EXPECT_EQ(clip->Sample(i / 2, int(i % 2)), floats.samples[size_t(i)]) << i;
  }
  // The error argument is left out here, which callers may do when they only need to know whether
  // decoding worked.
  auto mono = AudioClip::FromWavBytes("mono", Image({0.5f, 0.25f}, 1, 48000, WavFormat::Float32));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels(), 1);
  EXPECT_EQ(mono->Sample(1, 0), 0.25f);
  EXPECT_EQ(mono->name(), "mono");
}

TEST(AudioClipWav, SkipsUnknownChunksAndReadsExtensibleFormat) {
  // A LIST chunk before fmt, and fmt written as WAVE_FORMAT_EXTENSIBLE with a float sub-format.
  std::vector<uint8_t> plain = Image({0.5f, -0.5f}, 1, 48000, WavFormat::Float32);
  // Keeps only the RIFF header with its size field unchanged although the file grows below; the
  // reader does not depend on that field.
  std::vector<uint8_t> bytes(plain.begin(), plain.begin() + 12);
  // The chunk declares 3 bytes but occupies 4, since RIFF chunks are padded to an even length. A
  // reader that skipped only the declared size would look for the next chunk one byte early and
  // miss fmt.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
  bytes.insert(bytes.end(), std::begin(list), std::end(list));
  std::vector<uint8_t> fmt = {'f', 'm', 't', ' ', 40, 0, 0, 0};
  // Copies the 16 bytes of plain format fields behind the new 8-byte chunk header. The format tag
  // thus lands at offset 8 of this vector, where the next line replaces it.
  fmt.insert(fmt.end(), plain.begin() + 20, plain.begin() + 36);
  Set16(fmt, 8, 0xFFFE);
  const uint8_t extension[] = {22, 0, 32,   0, 4,    0, 0, 0,    3, 0,    0,    0,
                               0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  // The 24 bytes of extension and the 16 copied fields make up the 40 bytes that the chunk header
  // declares.
  fmt.insert(fmt.end(), std::begin(extension), std::end(extension));
  bytes.insert(bytes.end(), fmt.begin(), fmt.end());
  bytes.insert(bytes.end(), plain.begin() + 36, plain.end());
  std::string error;
  auto clip = AudioClip::FromWavBytes("ext", bytes, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->Sample(1, 0), -0.5f);
}

// The image is made by a function, so each case builds and damages its own copy when its test
// runs. The message needs to be only a part of the reported error, and the name becomes the test's
// suffix, so it must be unique and a valid identifier part.
struct BrokenWav {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  const char* message;
};

// Four samples in two channels make 2 frames of 4 bytes each; with the 44 bytes of header the
// image has 52 bytes. The offsets and sizes used in the cases below rely on this.
std::vector<uint8_t> Good() { return Image({0.1f, 0.2f, 0.3f, 0.4f}, 2, 48000, WavFormat::Int16); }

class AudioClipWavErrors : public ::testing::TestWithParam<BrokenWav> {};

TEST_P(AudioClipWavErrors, AreReportedWithTheClipName) {
  std::string error;
  auto bytes = GetParam().make();
  EXPECT_EQ(AudioClip::FromWavBytes("broken", bytes, &error), nullptr);
  EXPECT_THAT(error, ::testing::StartsWith("Audio clip 'broken': "));
  EXPECT_THAT(error, ::testing::HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioClipWavErrors,
                         ::testing::Values(BrokenWav{"Empty", [] { return std::vector<uint8_t>{}; },
                                                     "not a RIFF/WAVE file"},
                                           BrokenWav{"NotRiff",
                                                     [] {
                                                       auto b = Good();
                                                       b[0] = 'X';
                                                       return b;
                                                     },
                                                     "not a RIFF/WAVE file"},
                                           BrokenWav{"TruncatedData",
                                                     [] {
                                                       auto b = Good();
                                                       // Leaves 5 of the 8 sample bytes that the data chunk
                                                       // still declares.
                                                       b.resize(b.size() - 3);
                                                       return b;
                                                     },
                                                     "truncated"},
                                           BrokenWav{"TruncatedHeader",
                                                     [] {
                                                       auto b = Good();
                                                       // Cuts inside the fmt fields, which run from byte 20
                                                       // to 35.
                                                       b.resize(30);
                                                       return b;
                                                     },
                                                     "truncated"},
                                           BrokenWav{"NoData",
                                                     [] {
                                                       auto b = Good();
                                                       // Ends right after the fmt chunk, so the format is
                                                       // complete and only the data chunk is absent.
                                                       b.resize(36);
                                                       return b;
                                                     },
                                                     "no data chunk"},
                                           BrokenWav{"TwentyFourBit",
                                                     [] {
                                                       auto b = Good();
                                                       Set16(b, 34, 24);
                                                       // Block align follows the new depth, 2 channels * 3
                                                       // bytes = 6, so that the bit depth is the only thing
                                                       // to complain about.
                                                       Set16(b, 32, 6);
                                                       return b;
                                                     },
                                                     "24-bit PCM"},
                                           BrokenWav{"SixteenBitFloat",
                                                     [] {
                                                       auto b = Good();
                                                       Set16(b, 20, 3);
                                                       return b;
                                                     },
                                                     "16-bit float"},
                                           BrokenWav{"ALaw",
                                                     [] {
                                                       auto b = Good();
                                                       Set16(b, 20, 6);
                                                       return b;
                                                     },
                                                     "unsupported format tag 6"},
                                           BrokenWav{"SixChannels",
                                                     [] {
                                                       auto b = Good();
                                                       Set16(b, 22, 6);
                                                       // Six channels of 2 bytes need a block align of 12;
                                                       // with the old value of 4 the image would have a
                                                       // second fault.
                                                       Set16(b, 32, 12);
                                                       return b;
                                                     },
                                                     "channel count 6"},
                                           BrokenWav{"ZeroRate",
                                                     [] {
                                                       auto b = Good();
                                                       b[24] = b[25] = b[26] = b[27] = 0;
                                                       return b;
                                                     },
                                                     "sample rate 0"},
                                           BrokenWav{"BadBlockAlign",
                                                     [] {
                                                       auto b = Good();
                                                       // Two channels of 2 bytes need 4, so 3 contradicts
                                                       // the other fields.
                                                       Set16(b, 32, 3);
                                                       return b;
                                                     },
                                                     "block align 3"},
                                           BrokenWav{"DataBeforeFmt",
                                                     [] {
                                                       auto b = Good();
                                                       std::vector<uint8_t> out(b.begin(), b.begin() + 12);
                                                       // Puts the data chunk, from byte 36 on, directly
                                                       // behind the RIFF header and the fmt chunk, bytes 12
                                                       // to 35, after it. Both chunks are intact; only
                                                       // their order is wrong.
                                                       out.insert(out.end(), b.begin() + 36, b.end());
                                                       out.insert(out.end(), b.begin() + 12, b.begin() + 36);
                                                       return out;
                                                     },
                                                     "before any fmt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClipWav, MissingFileAndBadFileNameThePath) {
  std::string error;
  EXPECT_EQ(AudioClip::LoadWav("/nonexistent/verse.wav", &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("/nonexistent/verse.wav': cannot open"));
  const auto path = std::filesystem::path(::testing::TempDir()) / "mixstage_bad.wav";
  std::ofstream(path, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunk";
  EXPECT_EQ(AudioClip::LoadWav(path, &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr(path.string() + "': "));
  std::filesystem::remove(path);
}

// A file is read into the memory that becomes the clip, or (opened) read when first needed: whatever
// lies before the data chunk, and an odd length, the clip holds exactly the samples of the same image
// parsed from its bytes. Only 16-bit files at 48 kHz wait in their file.
TEST(AudioClipWav, FilesReadAsTheirBytesParse) {
  const std::vector<float> samples = {0.5f, -0.5f, 0.25f, -1.0f, 0.125f, 0.75f};
  // Puts the extra chunk between fmt and data, which moves the samples from byte 44 to byte 56, so
  // a reader that assumed a fixed header size would return wrong samples.
  auto with_list = [](std::vector<uint8_t> plain) {
    std::vector<uint8_t> bytes(plain.begin(), plain.begin() + 36);
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
    bytes.insert(bytes.end(), std::begin(list), std::end(list));
    bytes.insert(bytes.end(), plain.begin() + 36, plain.end());
    return bytes;
  };
  auto odd_tail = [](std::vector<uint8_t> bytes) { return bytes.push_back(7), bytes; };  // an odd file length
  // The last two cases expect no 16-bit storage: one has to be resampled from 24 kHz, the other
  // holds floats. Their samples must still equal those parsed from memory.
  const struct {
    const char* name;
    std::vector<uint8_t> image;
    bool pcm16;
  } cases[] = {{"plain16", Image(samples, 2, 48000, WavFormat::Int16), true},
               {"list16", with_list(Image(samples, 2, 48000, WavFormat::Int16)), true},
               {"oddtail16", odd_tail(Image(samples, 1, 48000, WavFormat::Int16)), true},
               {"rate16", Image(samples, 2, 24000, WavFormat::Int16), false},
               {"float", with_list(Image(samples, 2, 48000, WavFormat::Float32)), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = std::filesystem::path(::testing::TempDir()) / (std::string("mixstage_") + c.name + ".wav");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read back below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.image.data()), std::streamsize(c.image.size()));
    std::string error;
    auto loaded = AudioClip::LoadWav(path, &error);
    ASSERT_TRUE(loaded) << error;
    auto opened = AudioClip::OpenWav(path, &error);
    ASSERT_TRUE(opened) << error;
    auto parsed = AudioClip::FromWavBytes("same", c.image, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(loaded->is_pcm16(), c.pcm16);
    EXPECT_EQ(opened->is_pcm16(), c.pcm16);
    for (const auto& clip : {loaded, opened}) {
      // Frame and channel counts are fatal checks because the loops below use them to index both
      // clips.
      ASSERT_EQ(clip->frames(), parsed->frames());
      ASSERT_EQ(clip->channels(), parsed->channels());
      for (int64_t f = 0; f < clip->frames(); ++f)
        for (int ch = 0; ch < clip->channels(); ++ch) EXPECT_EQ(clip->Sample(f, ch), parsed->Sample(f, ch)) << f;
    }
    std::filesystem::remove(path);
  }
}

// An opened clip checks its file as LoadWav does, and one whose file goes before it is first needed
// plays silence for its length (one error line), never reading past what is there.
TEST(AudioClipWav, OpenedClipsCheckTheirFileAndOutliveItsLoss) {
  // The lost file is meant to log an error, which would otherwise clutter the test output.
  Log::SetPrintToStderr(false);
  const auto path = std::filesystem::path(::testing::TempDir()) / "mixstage_opened.wav";
  auto write = [&path](const std::vector<uint8_t>& image) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  };
  std::vector<uint8_t> truncated = Image({0.5f, -0.5f, 0.25f, 0.125f}, 2, 48000, WavFormat::Int16);
  // Drops the last sample of the 52-byte image while the data chunk still declares all 8 bytes.
  // OpenWav has to notice this when opening, without waiting for the samples to be needed.
  truncated.resize(truncated.size() - 2);
  write(truncated);
  std::string error;
  EXPECT_EQ(AudioClip::OpenWav(path, &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr(path.string() + "': the 'data' chunk runs past the end of the file"));

  write(Image({0.5f, -0.5f, 0.25f, 0.125f}, 2, 48000, WavFormat::Int16));
  auto clip = AudioClip::OpenWav(path, &error);
  ASSERT_TRUE(clip) << error;
  std::ofstream(path, std::ios::trunc).close();  // the file is emptied before the clip is played
  // The capture must exist before the first sample is asked for, because that is when the file is
  // read and the error is logged.
  LogCapture log;
  // The length was taken from the file when it was opened, so it stays at 2 frames although the
  // file is now empty.
  EXPECT_EQ(clip->frames(), 2);
  EXPECT_EQ(clip->Sample(1, 0), 0.0f);
  EXPECT_EQ(clip->stats().peak, 0.0f);
  // Both Sample and stats needed the lost data, yet only one error is counted: the failed read is
  // not repeated or reported again.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  std::filesystem::remove(path);
}

// Every prefix of a valid file, and the file with each header byte flipped, is refused with the fault
// of the field it spoils, or (a field the reader has no use for, a rate it resamples) still decodes.
TEST(AudioClipWav, EveryPrefixAndFlippedHeaderByteFailsWithItsFault) {
  const auto good = Good();  // 44 bytes of header, then 2 stereo frames of 16 bits
  ASSERT_EQ(good.size(), 52u);
  struct Span {
    size_t from, to;      // bytes [from, to)
    const char* message;  // "" where the file still decodes
  };
  // The ranges join up from 0 to 52, so every length short of the full file is tried. A chunk
  // whose own 8-byte header is cut counts as absent, which is why lengths 12 to 19 report no fmt
  // chunk and only from 20 on does the chunk run past the end.
  const Span prefixes[] = {{0, 12, "not a RIFF/WAVE file"},
                           {12, 20, "no fmt chunk (truncated?)"},
                           {20, 36, "the 'fmt ' chunk runs past the end of the file"},
                           {36, 44, "no data chunk (truncated?)"},
                           {44, 52, "the 'data' chunk runs past the end of the file"}};
  for (const Span& p : prefixes)
    for (size_t n = p.from; n < p.to; ++n) {
      SCOPED_TRACE("the first " + std::to_string(n) + " bytes");
      std::string error;
      EXPECT_EQ(AudioClip::FromWavBytes("prefix", std::vector<uint8_t>(good.begin(), good.begin() + long(n)), &error),
                nullptr);
      EXPECT_THAT(error, ::testing::StartsWith(std::string("Audio clip 'prefix': ") + p.message));
    }
  // The ranges cover all 44 header bytes. Renaming the data chunk makes it an unknown one that is
  // skipped, hence "no data chunk"; a flipped size byte turns its length of 8 into at least 247,
  // far beyond the end.
  const Span flips[] = {{0, 4, "not a RIFF/WAVE file"},
                        {4, 8, ""},  // the RIFF size
                        {8, 12, "not a RIFF/WAVE file"},
                        {12, 16, "the data chunk comes before any fmt chunk"},  // "fmt " renamed: skipped
                        {16, 20, "the 'fmt ' chunk runs past the end of the file"},
                        {20, 22, "unsupported format tag"},
                        {22, 24, "unsupported channel count"},
                        {24, 26, ""},  // 47999 or 17536 Hz, resampled
                        {26, 28, "bad sample rate"},
                        {28, 32, ""},  // the byte rate
                        {32, 34, "block align"},
                        {34, 36, "-bit PCM"},
                        {36, 40, "no data chunk"},
                        {40, 44, "the 'data' chunk runs past the end of the file"}};
  for (const Span& f : flips)
    for (size_t i = f.from; i < f.to; ++i) {
      SCOPED_TRACE("byte " + std::to_string(i) + " flipped");
      auto bytes = good;
      // Inverting all eight bits changes the byte whatever its value. The channel count 2, for
      // example, becomes 253, and block align 4 becomes 251.
      bytes[i] ^= 0xFF;
      std::string error;
      auto clip = AudioClip::FromWavBytes("flipped", bytes, &error);
      if (*f.message == 0) {
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), 2);
        // A flipped rate byte can lengthen the clip: 2 frames at 17536 Hz become about 5.5 at 48
        // kHz. Hence the check for at least 2 instead of exactly 2.
        EXPECT_GE(clip->frames(), 2);
        continue;
      }
      EXPECT_EQ(clip, nullptr);
      EXPECT_THAT(error, ::testing::StartsWith("Audio clip 'flipped': "));
      EXPECT_THAT(error, ::testing::HasSubstr(f.message));
    }
}

TEST(AudioClipSamples, OtherRatesAreResampledTo48k) {
  // One second of sound at 44.1 kHz, rising from 0 towards 1, so a sample's value is also its time
  // in seconds. Frame 24000 of the resampled clip lies at 0.5 s and must read 0.5, which would
  // fail if frames were copied without regard to the rate.
  std::vector<float> ramp(44100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 44100;
  auto clip = AudioClip::FromSamples("cd", ramp, 1, 44100);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 48000);
  EXPECT_NEAR(clip->length_seconds(), 1.0, 1e-9);
  EXPECT_NEAR(clip->Sample(24000, 0), 0.5f, 1e-4) << "the same moment of the clip";
}

TEST(AudioClipSamples, BadArgumentsAreRejected) {
  std::string error;
  // Twelve samples divide evenly into six channels, so the channel count itself is what gets
  // refused, not an incomplete frame.
  EXPECT_EQ(AudioClip::FromSamples("six", std::vector<float>(12), 6, 48000, &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("6 channels"));
  EXPECT_EQ(AudioClip::FromSamples("rate", std::vector<float>(12), 1, 0, &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("bad sample rate 0"));
}

TEST(AudioClipSamples, StatsGivePeakAndRms) {
  auto clip = SineClip("sine", 1000, 0.5f, 48000);
  EXPECT_NEAR(clip->stats().peak, 0.5f, 1e-4);
  // The root mean square of a sine is its amplitude divided by the square root of 2, here about
  // 0.354. The peak of 0.5 is 20 * log10(0.5), about -6.02 dB.
  EXPECT_NEAR(clip->stats().rms, 0.5f / std::sqrt(2.0f), 1e-4);
  EXPECT_NEAR(clip->stats().peak_dbfs(), -6.0206, 1e-3);
  auto silent = ConstantClip("silent", 0, 100);
  EXPECT_EQ(silent->stats().peak, 0.0f);
  // The logarithm of a zero level is minus infinity, so code that shows or compares decibel
  // figures has to expect a non-finite value for silent clips.
  EXPECT_TRUE(std::isinf(silent->stats().rms_dbfs()));
  auto bad = AudioClip::FromSamples("nan", {std::nanf(""), 0.25f}, 1, 48000);
  EXPECT_EQ(bad->Sample(0, 0), 0.0f) << "non-finite samples become silence";
}

}  // namespace
}  // namespace engine::testing_audio

namespace engine::testing_audio {
namespace {

// Resource paths have no extension and are relative to the installed folder; they also become the
// clip's name. Load gives null for a broken or missing file and leaves the reason in the log,
// naming the file it tried.
TEST_F(AudioTest, WavLoaderNamesClipsByResourcePathAndLogsBrokenFiles) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "mixstage_clips";
  std::filesystem::create_directories(folder / "verses");
  std::string error;
  ASSERT_TRUE(
      WriteWavFile(folder / "verses/beat.wav", std::vector<float>{0.5f, 0.25f}, 1, 48000, WavFormat::Int16, error));
  // Four bytes are too few for the 12-byte RIFF header, so the reader refuses the file before it
  // looks for chunks.
  std::ofstream(folder / "verses/broken.wav", std::ios::binary) << "RIFF";
  InstallClipLoader(engine.resources(), folder);

  auto clip = engine.resources().Load<AudioClip>("verses/beat");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "verses/beat");
  EXPECT_EQ(engine.resources().Load<AudioClip>("verses/broken"), nullptr);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "verses/broken.wav': not a RIFF/WAVE file"));
  EXPECT_EQ(engine.resources().Load<AudioClip>("verses/missing"), nullptr);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "verses/missing.ogg': cannot open the file"));

  // A source given only the path plays the loaded clip.
  auto* source = AddSource("Performer", nullptr);
  // Binding turns the path string into a clip through the resources. The comparison below expects
  // the very object that Load returned earlier, not a second decoding of the same file.
  std::vector<std::string> errors = BindFields(*source, Json{{"clip", "verses/beat"}}, nullptr);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(source->clip(), clip);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine::testing_audio
