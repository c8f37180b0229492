// Ogg Vorbis clips: exact lengths and faithful samples, one clear error for every kind of damaged or
// oversized image, decoding at first play or ahead of it on a worker, and the loader's choice of file.
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "AudioFixture.h"
#include "engine/audio/ClipLoader.h"
#include "engine/audio/OggVorbis.h"
#include "engine/audio/Wav.h"
#include "musicgen/Ogg.h"

namespace engine::testing_audio {
namespace {

using ::testing::HasSubstr;

// Interleaved 16-bit samples of a 440 Hz tone (channel c an octave above channel c - 1) under a slow swell.
std::vector<int16_t> Tone(size_t frames, int channels) {
  std::vector<int16_t> samples(frames * size_t(channels));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const double t = double(f) / kAudioSampleRate;
      const double swell = 0.2 + 0.2 * std::sin(2 * std::numbers::pi * 1.5 * t);
      samples[f * size_t(channels) + size_t(c)] =
          int16_t(std::lround(32767 * swell * std::sin(2 * std::numbers::pi * 440.0 * (1 << c) * t)));
    }
  return samples;
}

std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels, int rate = kAudioSampleRate,
                            uint32_t serial = 1) {
  return musicgen::EncodeOggVorbis(samples, rate, channels, 0.4f, serial);
}

// Where each page of an image starts.
std::vector<size_t> Pages(const std::vector<uint8_t>& image) {
  std::vector<size_t> pages;
  for (size_t at = 0; at + 27 <= image.size();) {
    pages.push_back(at);
    size_t body = 0;
    for (size_t i = 0; i < image[at + 26]; ++i) body += image[at + 27 + i];
    at += 27 + image[at + 26] + body;
  }
  return pages;
}

// The image with `bytes` written at `offset` of the page that starts at `page`, its checksum made to match.
std::vector<uint8_t> Patched(std::vector<uint8_t> image, size_t page, size_t offset,
                             const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + std::ptrdiff_t(page + offset));
  const size_t next = [&] {
    for (size_t at : Pages(image))
      if (at > page) return at;
    return image.size();
  }();
  const uint32_t crc = OggPageChecksum(std::span<const uint8_t>(image).subspan(page, next - page));
  for (int i = 0; i < 4; ++i) image[page + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
  return image;
}

// The image with its last page stating `frames` frames in all.
std::vector<uint8_t> Claiming(const std::vector<uint8_t>& image, uint64_t frames) {
  std::vector<uint8_t> granule(8);
  for (size_t i = 0; i < 8; ++i) granule[i] = uint8_t(frames >> (8 * i));
  return Patched(image, Pages(image).back(), 6, granule);
}

std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

class OggClip : public ::testing::Test {
 protected:
  OggClip() { Log::SetPrintToStderr(false); }
  static constexpr size_t kFrames = 72000;  // a second and a half: several pages
  const std::vector<int16_t> stereo = Tone(kFrames, 2);
  const std::vector<uint8_t> image = Encode(stereo, 2);
};

// The decoded clip has exactly the frames that went in, starts on time and sounds like them.
TEST_F(OggClip, DecodesTheExactLengthAndTheSamplesThatWentIn) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::vector<int16_t> in = Tone(kFrames, channels);
    std::string error;
    auto clip = AudioClip::FromOggBytes("tone", Encode(in, channels), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), int64_t(kFrames));
    EXPECT_EQ(clip->channels(), channels);
    EXPECT_TRUE(clip->is_pcm16());
    ASSERT_EQ(clip->pcm16().size(), in.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      signal += double(in[i]) * in[i];
      noise += double(in[i] - clip->pcm16()[i]) * (in[i] - clip->pcm16()[i]);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 25.0) << "a shifted or garbled decode";
  }
  // Another rate is resampled to the mixer's, as for WAV clips.
  auto slow = AudioClip::FromOggBytes("slow", Encode(Tone(11025, 1), 1, 44100));
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->frames(), 12000);
}

// Every kind of damage is refused with one line saying what is wrong, before any sample memory is
// taken for a length the stream only claims.
TEST_F(OggClip, DamagedAndOversizedImagesAreOneClearError) {
  const std::vector<size_t> pages = Pages(image);
  ASSERT_GE(pages.size(), 4u);
  std::vector<uint8_t> chained = image;
  const std::vector<uint8_t> second = Encode(stereo, 2, kAudioSampleRate, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  std::vector<uint8_t> trailing = image;
  trailing.insert(trailing.end(), {'x', 'y', 'z'});
  std::vector<uint8_t> garbage = {'O', 'g', 'g', 'S'};
  garbage.resize(4000, 0x5a);
  std::vector<uint8_t> torn = image;
  torn[pages[pages.size() / 2] + 40] ^= 0x55;
  std::vector<uint8_t> dropped(image.begin(), image.begin() + std::ptrdiff_t(pages[3]));
  dropped.insert(dropped.end(), image.begin() + std::ptrdiff_t(pages[4]), image.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const Case cases[] = {
      {"nothing", {}, "not an Ogg stream"},
      {"a WAV", EncodeWav(std::vector<float>{0.5f}, 1, 48000, WavFormat::Int16), "not an Ogg stream"},
      {"a capture pattern and noise", garbage, "does not end with the stream's last page (cut short in page 0"},
      {"another codec", Patched(image, 0, 28, {'O', 'p', 'u', 's', 'H', 'e', 'a'}), "not a Vorbis stream"},
      {"the headers only",
       {image.begin(), image.begin() + std::ptrdiff_t(pages[3])},
       "does not end with the stream's last page"},
      {"cut in the middle",
       {image.begin(), image.begin() + std::ptrdiff_t(image.size() / 2)},
       "does not end with the stream's last page"},
      {"bytes after the end", trailing, "does not end with the stream's last page"},
      {"a page spoilt in the middle", torn,
       "is damaged: page " + std::to_string(pages.size() / 2) + " (byte " + std::to_string(pages[pages.size() / 2]) +
           ") does not match its checksum"},
      {"a page left out", dropped, "is damaged: page 3 (byte " + std::to_string(pages[3]) + ") is not the next page"},
      {"two streams chained", chained, "holds more than one stream"},
      {"three channels", Encode(Tone(4800, 3), 3), "3 channels (only mono and stereo)"},
      {"claiming an hour", Claiming(image, uint64_t(3600) * 48000), "states 172800000 frames, more than the 28800000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OggVorbisInfo info;
    std::string why;
    EXPECT_FALSE(InspectOggVorbis(c.bytes, info, why));
    EXPECT_THAT(why, HasSubstr(c.message));
    std::string error;
    EXPECT_EQ(AudioClip::FromOggBytes("bad", c.bytes, &error), nullptr);
    EXPECT_THAT(error, HasSubstr("Audio clip 'bad': " + c.message));
    const auto path = Write("mixstage_bad.ogg", c.bytes);
    EXPECT_EQ(AudioClip::OpenOgg(path, &error), nullptr);
    EXPECT_THAT(error, HasSubstr(path.string() + "': " + c.message));
    std::filesystem::remove(path);
  }
}

// A stream whose pages are all sound but that holds less audio than its last page states passes the
// checks of opening and is found out when decoding: the clip then plays silence for its length, said
// once, by the first read of its samples.
TEST_F(OggClip, AStreamShortOfItsStatedLengthLeavesTheClipSilentWithOneError) {
  const std::vector<uint8_t> short_of = Claiming(image, kFrames + 50000);
  OggVorbisInfo info;
  std::vector<int16_t> pcm;
  std::string why;
  ASSERT_TRUE(InspectOggVorbis(short_of, info, why)) << why;
  EXPECT_EQ(info.frames, int64_t(kFrames) + 50000);
  EXPECT_FALSE(DecodeOggVorbis(short_of, info, pcm, why));
  // The codec's last block runs a little past the real end; the stated length is far beyond it.
  EXPECT_THAT(why, ::testing::MatchesRegex("ends after 72[0-9]{3} of its 122000 frames"));
  EXPECT_TRUE(pcm.empty());

  const auto path = Write("mixstage_short.ogg", short_of);
  std::string error;
  auto clip = AudioClip::OpenOgg(path, &error, "short");
  ASSERT_TRUE(clip) << error;
  LogCapture log;
  EXPECT_EQ(clip->frames(), int64_t(kFrames) + 50000);
  EXPECT_EQ(clip->Sample(100, 0), 0.0f);
  EXPECT_EQ(clip->stats().peak, 0.0f);
  clip->Load();
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(
      log.HasContaining(LogLevel::Error, "Audio clip 'short': " + path.string() + " cannot be decoded: ends after 72"));
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "of its 122000 frames; the clip is silent"));
  EXPECT_EQ(AudioClip::LoadFile(path, &error), nullptr);
  EXPECT_THAT(error, HasSubstr("cannot be decoded: ends after 72"));
  std::filesystem::remove(path);
}

// Cut anywhere or with any byte spoilt, an image is read or refused, never more.
TEST_F(OggClip, SpoiltImagesNeverCrash) {
  for (size_t n = 0; n < image.size(); n += 157) {
    std::vector<uint8_t> prefix(image.begin(), image.begin() + std::ptrdiff_t(n));
    AudioClip::FromOggBytes("prefix", prefix);
  }
  for (size_t at = 0; at < image.size(); at += 131) {
    std::vector<uint8_t> spoilt = image;
    spoilt[at] ^= 0xff;
    AudioClip::FromOggBytes("spoilt", spoilt);
  }
}

// An opened clip holds no samples until first played; then it plays what the image decodes to.
TEST_F(OggClip, AnOpenedClipIsDecodedWhenFirstPlayed) {
  const auto path = Write("mixstage_played.ogg", image);
  std::string error;
  auto opened = AudioClip::OpenOgg(path, &error, "played");
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->frames(), int64_t(kFrames));
  EXPECT_EQ(opened->channels(), 2);
  EXPECT_FALSE(opened->loaded());
  auto whole = AudioClip::FromOggBytes("whole", image);
  ASSERT_TRUE(whole);

  Engine engine;
  Audio audio{engine, std::make_unique<OfflineAudioBackend>()};
  Scene* scene = engine.scenes().CreateScene("Test");
  auto* source = scene->CreateRoot("Performer")->AddComponent<AudioSource>();
  source->set_clip(opened);
  engine.StepSimFrames(1);
  source->Play();
  EXPECT_FALSE(opened->loaded()) << "decoded at the frame's commit, not at the request";
  engine.StepSimFrames(1);
  EXPECT_TRUE(opened->loaded()) << "decoded on the frame loop, before the audio thread sees it";
  engine.StepSimFrames(24);
  const int64_t start = CommitOf(2);
  for (int64_t f = 0; f < 16000; f += 7) EXPECT_EQ(audio.offline()->Sample(start + f, 1), whole->Sample(f, 1)) << f;

  // A play stopped before its frame's commit never sounds, and costs no decoding.
  auto spared = AudioClip::OpenOgg(path, &error, "spared");
  ASSERT_TRUE(spared) << error;
  source->set_clip(spared);
  source->Play();
  source->Stop();
  engine.StepSimFrames(2);
  EXPECT_FALSE(spared->loaded());
  std::filesystem::remove(path);
}

// Prefetch decodes on a worker; whatever reads the samples first waits for it rather than decoding
// again, and a clip may go while its worker still runs.
TEST_F(OggClip, PrefetchDecodesAheadAndIsWaitedFor) {
  const auto path = Write("mixstage_ahead.ogg", image);
  auto whole = AudioClip::FromOggBytes("whole", image);
  ASSERT_TRUE(whole);
  {
    auto clip = AudioClip::OpenOgg(path);
    ASSERT_TRUE(clip);
    clip->Prefetch();
    clip->Prefetch();  // once is enough; a second start is harmless
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clip->loaded() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(clip->loaded());
    EXPECT_TRUE(std::equal(clip->pcm16().begin(), clip->pcm16().end(), whole->pcm16().begin(), whole->pcm16().end()));
    clip->Prefetch();  // nothing left to do
  }
  for (int i = 0; i < 8; ++i) {  // read at once after the start, or dropped mid-decode
    auto clip = AudioClip::OpenOgg(path);
    ASSERT_TRUE(clip);
    clip->Prefetch();
    if (i % 2 == 0) EXPECT_EQ(clip->Sample(5000, 0), whole->Sample(5000, 0));
  }
  // A WAV clip reads its file quickly enough at first play: nothing to start.
  std::string error;
  const auto wav = std::filesystem::path(::testing::TempDir()) / "mixstage_ahead.wav";
  ASSERT_TRUE(WriteWavFile(wav, std::vector<float>(4800, 0.25f), 1, 48000, WavFormat::Int16, error)) << error;
  auto plain = AudioClip::OpenWav(wav);
  ASSERT_TRUE(plain);
  plain->Prefetch();
  EXPECT_FALSE(plain->loaded());
  std::filesystem::remove(wav);
  std::filesystem::remove(path);
}

// A clip of the resources that no voice has held for the idle time gives its samples back, never while
// a voice plays it; played again, it decodes to the same samples, and a file gone by then leaves it
// silent with one error naming the file.
TEST_F(OggClip, AClipNoVoiceHoldsGivesItsSamplesBackAndDecodesThemAgain) {
  const auto path = Write("mixstage_idle.ogg", image);
  auto whole = AudioClip::FromOggBytes("whole", image);
  ASSERT_TRUE(whole);
  auto clip = AudioClip::OpenOgg(path, nullptr, "audio/idle");
  ASSERT_TRUE(clip);
  Engine engine;
  Audio audio{engine, std::make_unique<OfflineAudioBackend>()};
  audio.set_clip_idle_seconds(1);
  engine.resources().AddAsset<AudioClip>("audio/idle", clip);
  auto* source = engine.scenes().CreateScene("Test")->CreateRoot("Performer")->AddComponent<AudioSource>();
  source->set_clip(clip);
  source->set_loop(true);
  source->Play();
  engine.StepSimFrames(1);
  ASSERT_TRUE(clip->loaded());
  // Looping for three seconds: held all along, so kept.
  for (int f = 0; f < 180; ++f) {
    engine.StepSimFrames(1);
    ASSERT_TRUE(clip->loaded()) << "given back under a voice on frame " << f;
    ASSERT_TRUE(audio.mixer().Holds(*clip));
  }
  source->Stop();
  engine.StepSimFrames(45);
  EXPECT_FALSE(audio.mixer().Holds(*clip));
  EXPECT_TRUE(clip->loaded()) << "idle for less than a second";
  engine.StepSimFrames(75);
  EXPECT_FALSE(clip->loaded()) << "idle for over a second";

  LogCapture log;
  source->set_loop(false);
  source->Play();
  engine.StepSimFrames(1);
  const int64_t start = audio.mixer().commit_frame();
  engine.StepSimFrames(100);
  for (int64_t f = 0; f < 60000; f += 7) ASSERT_EQ(audio.offline()->Sample(start + f, 1), whole->Sample(f, 1)) << f;
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  // Let go (its performer left), it goes once its voice is over, without waiting to be idle; a
  // prefetch takes that back.
  source->set_loop(true);
  source->Play();
  engine.StepSimFrames(2);
  clip->LetGo();
  engine.StepSimFrames(40);
  EXPECT_TRUE(clip->loaded()) << "its voice still plays";
  source->Stop();
  engine.StepSimFrames(40);
  EXPECT_FALSE(clip->loaded());
  clip->LetGo();
  clip->Prefetch();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!clip->loaded() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  engine.StepSimFrames(40);
  EXPECT_TRUE(clip->loaded()) << "wanted again";

  engine.StepSimFrames(120);
  ASSERT_FALSE(clip->loaded());
  std::filesystem::remove(path);
  source->Play();
  engine.StepSimFrames(2);
  source->Play();
  engine.StepSimFrames(2);
  EXPECT_EQ(clip->Sample(5000, 0), 0.0f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, path.string()));
}

// The loader takes the compressed clip where there is one, a WAV where there is not, and names the
// compressed file when neither is there.
TEST(OggClipLoader, PrefersTheOggFileAndNamesItWhenMissing) {
  Log::SetPrintToStderr(false);
  const auto folder = std::filesystem::path(::testing::TempDir()) / "mixstage_ogg_clips";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "audio");
  std::string error;
  ASSERT_TRUE(
      WriteWavFile(folder / "audio/both.wav", std::vector<float>(480, 0.5f), 1, 48000, WavFormat::Int16, error));
  ASSERT_TRUE(
      WriteWavFile(folder / "audio/plain.wav", std::vector<float>(480, 0.5f), 1, 48000, WavFormat::Int16, error));
  const std::vector<uint8_t> ogg = Encode(Tone(2400, 1), 1);
  std::ofstream(folder / "audio/both.ogg", std::ios::binary)
      .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
  EXPECT_EQ(ClipFile(folder, "audio/both"), folder / "audio/both.ogg");
  EXPECT_EQ(ClipFile(folder, "audio/plain"), folder / "audio/plain.wav");
  EXPECT_EQ(ClipFile(folder, "audio/none"), folder / "audio/none.ogg");
  EXPECT_EQ(ClipFile(folder, "audio/both.wav"), folder / "audio/both.wav");

  Engine engine;
  LogCapture log;
  InstallClipLoader(engine.resources(), folder);
  auto both = engine.resources().Load<AudioClip>("audio/both");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->frames(), 2400);
  EXPECT_EQ(both->name(), "audio/both");
  auto plain = engine.resources().Load<AudioClip>("audio/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->frames(), 480);
  EXPECT_EQ(engine.resources().Load<AudioClip>("audio/none"), nullptr);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "audio/none.ogg': cannot open the file"));

  ClipFileInfo info;
  ASSERT_TRUE(InspectClipFile(folder / "audio/both.ogg", info, error)) << error;
  EXPECT_EQ(info.frames, 2400);
  EXPECT_EQ(info.sample_rate, 48000);
  ASSERT_TRUE(InspectClipFile(folder / "audio/plain.wav", info, error)) << error;
  EXPECT_EQ(info.frames, 480);
  EXPECT_FALSE(InspectClipFile(folder / "audio/none.ogg", info, error));
  EXPECT_EQ(error, "cannot open the file");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine::testing_audio
