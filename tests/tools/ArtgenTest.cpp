// The art generator: performer animations follow their verse events, the generated content passes
// the game's content check, runs are byte-identical, and pictures have their sizes and opacities.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "artgen/ArtData.h"
#include "artgen/Figures.h"
#include "artgen/Generate.h"
#include "artgen/Verse.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/anim/SkeletonPose.h"
#include "game/data/CatalogueLoader.h"
#include "game/data/ContentCheck.h"

namespace artgen {
namespace {

namespace fs = std::filesystem;

// Tests the art generator from three sides: skeletons built in memory from chosen events, the
// finished content folder at kContent, and fresh runs into temporary folders. Motion tests go
// through Load and Posed, which pose a skeleton at a given time and read single bones. Picture
// tests go through Decode, which turns an image into RGBA bytes that can be measured and compared.
// The input paths are macros defined outside this code, and kContent must already hold generated
// output when the tests start. Tests that need broken input change a copy in a folder named after
// the process id, not the original.
const std::string kContent = ARTGEN_CONTENT_OUT;

// Goes through the engine's own reader, so the tests judge what the engine makes of a generated
// skeleton and not the JSON text.
std::shared_ptr<const engine::SkeletonData> Load(const nlohmann::json& document) {
  engine::SkeletonLoadResult loaded = engine::ReadSkeletonJson(document, "test");
  EXPECT_TRUE(loaded.ok()) << loaded.error;
  return loaded.data;
}

// A posed skeleton read at chosen times of one animation.
class Posed {
 public:
  // pose_ and animation_ are built from the member data_, since the parameter has been moved from
  // by then. This needs data_ to stay declared first. The shared pointer also keeps alive the data
  // that animation_ points into.
  Posed(std::shared_ptr<const engine::SkeletonData> data, const std::string& animation)
      : data_(std::move(data)), pose_(data_), animation_(data_->FindAnimation(animation)) {}
  // At and LocalAt share one pose_, so a returned reference goes with the time asked for last.
  // DrummerHitTest, for one, stores the first angle as a float before it asks for the second.
  const engine::BoneTransform& At(const std::string& bone, double time) {
    pose_.Pose(animation_, float(time));
    return pose_.world(data_->FindBone(bone));
  }
  const engine::BoneLocal& LocalAt(const std::string& bone, double time) {
    pose_.Pose(animation_, float(time));
    return pose_.local(data_->FindBone(bone));
  }
  // False when the skeleton has no animation of the requested name; tests assert this before they
  // rely on a pose.
  bool found() const { return animation_ != nullptr; }

 private:
  std::shared_ptr<const engine::SkeletonData> data_;
  engine::SkeletonPose pose_;
  const engine::AnimationData* animation_;
};

// Takes the role and the standby grey from the designer data and fixes the rest, so a motion test
// depends on a role and not on the colour or prop of some performer.
PerformerLook Look(const std::string& role) {
  ArtData art = LoadArtData(ARTGEN_ART);
  return PerformerLook{"test", role, Color{0.5f, 0.5f, 0.5f, 1}, "", art.Role(role), false, art.standby_grey, "",
                       false,  {}};
}

// The length of 0.15 s is one 16th at 100 BPM: 60 / 100 / 4. The flag separates a hit from a held
// note, which brings its own length.
VerseEvent Hit(double onset) { return VerseEvent{onset, 0.15, false, 1.0}; }
VerseEvent Note(double onset, double length) { return VerseEvent{onset, length, true, 1.0}; }

// Hits at the downbeat, close together (one 16th apart) and alone, on both cycle lengths.
struct HitCase {
  const char* label;
  double cycle;
  std::vector<double> hits;
};

class DrummerHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(DrummerHitTest, ArmComesDownOnEveryHit) {
  const HitCase& c = GetParam();
  std::vector<VerseEvent> events;
  for (double t : c.hits) events.push_back(Hit(t));
  // The first event list drives Sound_1 and the second Sound_2; the empty list leaves the second
  // verse without events.
  Posed posed(Load(PerformerSkeleton(Look("beats"), events, {}, c.cycle)), "Sound_1");
  ASSERT_TRUE(posed.found());
  // Reads the arm twice for each hit, 0.02 s before and on it: for the hit at 1.2 s at 1.18 and
  // 1.2, for the downbeat of a 4.8 s cycle at 4.78 and 0.
  for (double t : c.hits) {
    // Just before a hit on the downbeat is the end of the previous cycle.
    double before = t < 0.01 ? c.cycle - 0.02 : t - 0.02;
    float wound = posed.LocalAt("arm_r", before).rotation;
    float struck = posed.LocalAt("arm_r", t).rotation;
    // Rotation has to fall by more than 30 from wound to struck. In the 16ths case just 0.15 s lie
    // between hits, so the arm must wind up again within that time.
    EXPECT_GT(wound - struck, 30.0f) << c.label << ": hit at " << t << " s";
  }
}

// With 32 steps to a cycle, a step of the night cycle lasts 5.3333 / 32 = 0.1667 s, so 2.6667 is
// step 16 and 5.1667 is step 31, the last before the wrap. Tests are named by index because
// GoogleTest names cannot hold the spaces in the labels.
INSTANTIATE_TEST_SUITE_P(Verses, DrummerHitTest,
                         ::testing::Values(HitCase{"downbeat and backbeat", 4.8, {0.0, 1.2, 3.6}},
                                           HitCase{"16ths apart", 4.8, {0.6, 0.75, 0.9}},
                                           HitCase{"night cycle", 16.0 / 3.0, {0.0, 2.6667, 5.1667}}),
                         [](const auto& info) { return std::to_string(info.index); });

// One hit at 1.2 s, read well before it and well after: both angles must agree, so a strike leaves
// no lasting offset. The last check keeps an arm that does not move at all from passing.
TEST(PerformerMotion, ArmRestsAwayFromHits) {
  Posed posed(Load(PerformerSkeleton(Look("beats"), {Hit(1.2)}, {}, 4.8)), "Sound_1");
  float rest = posed.LocalAt("arm_r", 0.5).rotation;
  EXPECT_FLOAT_EQ(rest, posed.LocalAt("arm_r", 3.0).rotation);
  EXPECT_NE(rest, posed.LocalAt("arm_r", 1.2).rotation);
}

TEST(PerformerMotion, SingersMouthOpensOnNotesAndClosesBetween) {
  Posed posed(Load(PerformerSkeleton(Look("voices"), {Note(1.0, 0.6), Note(3.0, 0.3)}, {}, 4.8)), "Sound_1");
  float closed = posed.LocalAt("mouth", 0.5).scale_y;
  EXPECT_GT(posed.LocalAt("mouth", 1.3).scale_y, closed * 3);
  EXPECT_GT(posed.LocalAt("mouth", 3.15).scale_y, closed * 3);
  EXPECT_FLOAT_EQ(posed.LocalAt("mouth", 2.0).scale_y, closed);
}

// The note is in the second list, so the movement is in Sound_2. The body must be more than 5
// lower at 2.47, just 0.07 s after the onset, and back at rest by 4.0, a second after the note
// ends.
TEST(PerformerMotion, BassistBobsOnNotes) {
  Posed posed(Load(PerformerSkeleton(Look("bass"), {}, {Note(2.4, 0.6)}, 4.8)), "Sound_2");
  float rest = posed.At("body", 1.0).y;
  EXPECT_LT(posed.At("body", 2.47).y, rest - 5);
  EXPECT_FLOAT_EQ(posed.At("body", 4.0).y, rest);
}

TEST(PerformerMotion, VersesFromTheSynthesisersGridInSeconds) {
  VerseBook book = LoadVerseBook(MUSICGEN_CONTENT);
  ASSERT_EQ(book.cycle_seconds.at("day"), 4.8);
  // Compared with a tolerance, as a third has no exact binary value.
  ASSERT_NEAR(book.cycle_seconds.at("night"), 16.0 / 3.0, 1e-12);
  // Brown's kick lane starts "X..x..X.": steps 0, 3 and 6 at 100 BPM (0.15 s per 16th).
  const std::vector<VerseEvent>& brown = book.clips.at("Brown");
  ASSERT_GE(brown.size(), 3u);
  EXPECT_DOUBLE_EQ(brown[0].onset, 0.0);
  EXPECT_FALSE(brown[0].is_note);
  bool found = false;
  // Step 3 falls at 3 * 0.15 = 0.45 s. It is searched for by time, so the test does not depend on
  // how many events come before it in the clip.
  for (const VerseEvent& e : brown) found = found || std::fabs(e.onset - 0.45) < 1e-9;
  EXPECT_TRUE(found);
}

// The generated content, as the game sees it.
class GeneratedContentTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can use catalogue_
  // without checking it.
  void SetUp() override {
    std::vector<std::string> errors;
    auto loaded = LoadCatalogue(ARTGEN_CATALOGUE, &errors);
    ASSERT_TRUE(loaded) << (errors.empty() ? "" : errors.front());
    catalogue_ = *loaded;
  }
  Catalogue catalogue_;
};

TEST_F(GeneratedContentTest, PassesTheGamesContentCheck) {
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckGeneratedContent(catalogue_, kContent, problems));
  // Each problem becomes a failure of its own, so one run names every file the check complains
  // about.
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

// Breaks a copy in three ways: a picture is missing, another does not decode, and a skeleton has
// no bones. The check has to go on past its first finding to report them together.
TEST_F(GeneratedContentTest, ContentCheckReportsMissingAndBrokenFiles) {
  fs::path copy = fs::temp_directory_path() / ("artgen_check_" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(kContent, copy, fs::copy_options::recursive);
  fs::remove(copy / "art/Theme2/blue_icon.png");
  std::ofstream(copy / "art/Theme3/cycle.png") << "not a picture";
  std::ofstream(copy / "skeletons/Theme4/speaker.json") << "{\"bones\": []}";
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckGeneratedContent(catalogue_, copy, problems));
  fs::remove_all(copy);
  auto mentions = [&](const std::string& text) {
    for (const std::string& p : problems)
      if (p.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("art/Theme2/blue_icon.png"));
  EXPECT_TRUE(mentions("art/Theme3/cycle.png"));
  EXPECT_TRUE(mentions("skeletons/Theme4/speaker.json"));
  // Exactly three: a higher count would mean a file reported twice or an intact one refused.
  EXPECT_EQ(problems.size(), 3u);
}

TEST_F(GeneratedContentTest, EveryPerformerHasBothVersesOfExactlyOneCycle) {
  for (const auto& sound : catalogue_.Characters->Characters) {
    ASSERT_TRUE(sound);
    // Stays 0 when no thumbnail has the performer's theme, and the duration comparison below then
    // fails for any verse of real length.
    float cycle = 0;
    for (const auto& thumb : catalogue_.Thumbs->Thumbs)
      if (thumb->Theme == sound->Theme) cycle = thumb->CycleTime;
    engine::SkeletonLoadResult loaded = engine::LoadSkeletonFile(fs::path(kContent) / sound->SkeletonData.Path);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    for (const char* name : {"Sound_1", "Sound_2"}) {
      const engine::AnimationData* animation = loaded.data->FindAnimation(name);
      ASSERT_NE(animation, nullptr) << sound->SkeletonData.Path << " " << name;
      EXPECT_NEAR(animation->duration, cycle, 1e-5) << sound->SkeletonData.Path << " " << name;
    }
  }
}

// Makes the measurement of DrummerHitTest on the generated file, with the onsets that the verse
// book gives for the same performer.
TEST_F(GeneratedContentTest, DrummersArmFollowsTheRenderedHits) {
  VerseBook book = LoadVerseBook(MUSICGEN_CONTENT);
  engine::SkeletonLoadResult loaded = engine::LoadSkeletonFile(fs::path(kContent) / "skeletons/Theme1/brown.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  Posed posed(loaded.data, "Sound_1");
  double previous = -1;
  for (const VerseEvent& hit : book.clips.at("Brown")) {
    // Events that share an onset count as one hit. The comparison is with the previous event, so
    // it relies on onsets in ascending order; starting at -1 keeps a hit at 0.0 from being
    // skipped.
    if (hit.onset - previous < 0.001) continue;
    previous = hit.onset;
    double before = hit.onset < 0.01 ? 4.8 - 0.02 : hit.onset - 0.02;
    EXPECT_GT(posed.LocalAt("arm_r", before).rotation - posed.LocalAt("arm_r", hit.onset).rotation, 20.0f)
        << "hit at " << hit.onset;
  }
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// A file that cannot be loaded or converted gives an empty Pixels, 0 by 0, without failing by
// itself; the tests notice it through the size or an empty rgba.
Pixels Decode(const fs::path& file) {
  Pixels out;
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) return out;
  // RGBA32 names a byte order, not a packed integer, so on any machine the bytes lie as red,
  // green, blue, alpha, and alpha is at index 3 of each four.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return out;
  out.width = rgba->w;
  out.height = rgba->h;
  // Copied row by row, because a surface's pitch may exceed width * 4. With the padding left in,
  // an offset divided by 4 would no longer be a pixel's number.
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    out.rgba.insert(out.rgba.end(), row, row + rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return out;
}

struct SizeCase {
  const char* path;
  int width, height;
};

class PictureSizeTest : public ::testing::TestWithParam<SizeCase> {};

// A missing picture fails here as well, since Decode reports it as 0 by 0.
TEST_P(PictureSizeTest, HasItsSize) {
  Pixels picture = Decode(fs::path(kContent) / GetParam().path);
  EXPECT_EQ(picture.width, GetParam().width) << GetParam().path;
  EXPECT_EQ(picture.height, GetParam().height) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureSizeTest,
    ::testing::Values(SizeCase{"art/Theme1/brown_icon.png", 160, 160},
                      SizeCase{"art/Theme2/navi_icon_used.png", 160, 160},
                      SizeCase{"art/Theme3/pink_standby.png", 342, 388}, SizeCase{"art/Theme4/bg.png", 1080, 1920},
                      SizeCase{"art/Theme5/thumb.png", 400, 400}, SizeCase{"art/Theme6/btn_home.png", 160, 160},
                      SizeCase{"art/Theme6/btn_mute.png", 128, 128}, SizeCase{"art/Theme1/marker_solo.png", 128, 128},
                      SizeCase{"art/Theme2/badge_locked.png", 136, 64},
                      SizeCase{"art/Theme3/cycle_track.png", 200, 200}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Pictures, UsedIconIsTheIconAtFortyPercent) {
  for (const char* name : {"Theme1/hat", "Theme4/ufo", "Theme5/robot"}) {
    Pixels active = Decode(fs::path(kContent) / "art" / (std::string(name) + "_icon.png"));
    Pixels used = Decode(fs::path(kContent) / "art" / (std::string(name) + "_icon_used.png"));
    ASSERT_EQ(active.rgba.size(), used.rgba.size()) << name;
    ASSERT_FALSE(active.rgba.empty()) << name;
    // Starts at 3 and steps by 4, so it looks at alpha alone. Full alpha of 255 must become 102;
    // 254 gives 101.6 and is stored as a whole byte, which is why half a step of difference is
    // allowed.
    for (size_t i = 3; i < active.rgba.size(); i += 4)
      ASSERT_NEAR(used.rgba[i], active.rgba[i] * 0.4, 0.5 + 1e-9) << name << " pixel " << i / 4;
  }
}

TEST(Pictures, MutedFigureIsGrey) {
  Pixels standby = Decode(fs::path(kContent) / "art/Theme1/orange_standby.png");
  ASSERT_FALSE(standby.rgba.empty());
  int opaque = 0;
  for (size_t i = 0; i < standby.rgba.size(); i += 4) {
    // Partly transparent pixels, such as soft edges, are left out of the comparison.
    if (standby.rgba[i + 3] < 255) continue;
    ++opaque;
    // Grey has red and blue close together, while a leftover orange would have far more red than
    // blue. Green is not compared.
    EXPECT_LE(std::abs(int(standby.rgba[i]) - int(standby.rgba[i + 2])), 16) << "pixel " << i / 4;
  }
  // Keeps a nearly empty picture from passing for want of pixels to compare.
  EXPECT_GT(opaque, 1000);
}

// How much two pictures of one size differ: the mean absolute difference of their colour channels
// over the pixels either covers, 0..255.
double ColourDifference(const Pixels& a, const Pixels& b) {
  double sum = 0;
  int count = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    // Skips a pixel only when both pictures are mostly transparent there. One covered by a single
    // picture still counts, so a changed outline raises the result as well as a changed colour.
    if (a.rgba[i + 3] < 128 && b.rgba[i + 3] < 128) continue;
    for (int k = 0; k < 3; ++k) sum += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
    count += 3;
  }
  // An empty picture gives 0, the value for "no difference", so a file that did not load fails the
  // test that asks for more than 12.
  return count ? sum / count : 0;
}

// Intersection over union of two pictures' silhouettes (alpha at least half).
double SilhouetteOverlap(const Pixels& a, const Pixels& b) {
  int both = 0, either = 0;
  for (size_t i = 3; i < a.rgba.size() && i < b.rgba.size(); i += 4) {
    const bool in_a = a.rgba[i] >= 128, in_b = b.rgba[i] >= 128;
    both += in_a && in_b;
    either += in_a || in_b;
  }
  // With 300 pixels in both and 400 in either, the overlap is 0.75. Two empty pictures count as
  // identical, so files that did not load fail the upper bound in the silhouette test.
  return either ? double(both) / either : 1;
}

// Every theme's cast by art name (the skeleton file's name), in palette order, from the shipped catalogue.
std::map<std::string, std::vector<std::string>> Casts() {
  std::vector<std::string> errors;
  auto catalogue = LoadCatalogue(ARTGEN_CATALOGUE, &errors);
  // EXPECT, because GoogleTest's fatal assertions need a function that returns void. The empty map
  // returned after a failure is then stopped by the size checks in both callers.
  EXPECT_TRUE(catalogue) << (errors.empty() ? "" : errors.front());
  std::map<std::string, std::vector<std::string>> casts;
  if (!catalogue) return casts;
  for (const auto& sound : catalogue->Characters->Characters)
    casts[std::string(NameOf(sound->Theme))].push_back(fs::path(sound->SkeletonData.Path).stem().string());
  return casts;
}

// Each theme dresses its cast: a performer that plays in several themes wears another costume in each.
TEST(Pictures, NoTwoThemesShowTheSameFigure) {
  // Turns the casts round, from names by theme to themes by name. A performer in three themes is
  // then compared in three pairs, one in a single theme in none.
  std::map<std::string, std::vector<std::string>> themes_of;
  for (const auto& [theme, cast] : Casts())
    for (const std::string& name : cast) themes_of[name].push_back(theme);
  ASSERT_GE(themes_of.size(), 19u);
  for (const auto& [name, themes] : themes_of)
    for (size_t i = 0; i < themes.size(); ++i)
      for (size_t k = i + 1; k < themes.size(); ++k) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding such as `name` directly.
        auto icon = [&, name = name](const std::string& theme) {
          return Decode(fs::path(kContent) / "art" / theme / (name + "_icon.png"));
        };
        EXPECT_GT(ColourDifference(icon(themes[i]), icon(themes[k])), 12.0)
            << name << " in " << themes[i] << " and " << themes[k];
      }
}

// Within a theme no two performers share an outline, the near-twins (the two greens, the two pinks)
// least of all: their muted pictures, laid over each other, overlap clearly less than whole.
TEST(Pictures, PerformersOfAThemeHaveTheirOwnSilhouettes) {
  const std::map<std::string, std::vector<std::string>> casts = Casts();
  ASSERT_EQ(casts.size(), 6u);
  // Accepts the two names in either order, so the result does not hang on who comes first in the
  // cast.
  auto twins = [](const std::string& a, const std::string& b) {
    auto pair = [&](const char* x, const char* y) { return (a == x && b == y) || (a == y && b == x); };
    return pair("green", "mint") || pair("pink", "pin");
  };
  for (const auto& [theme, cast] : casts) {
    ASSERT_EQ(cast.size(), 10u) << theme;
    // Each unordered pair once: ten performers make 45 pairs a theme.
    for (size_t i = 0; i < cast.size(); ++i)
      for (size_t k = i + 1; k < cast.size(); ++k) {
        auto muted = [&, theme = theme](const std::string& name) {
          return Decode(fs::path(kContent) / "art" / theme / (name + "_standby.png"));
        };
        const double overlap = SilhouetteOverlap(muted(cast[i]), muted(cast[k]));
        // Twins get the stricter bound: an overlap of 0.85 is accepted for two unrelated
        // performers but not for "green" and "mint".
        EXPECT_LT(overlap, twins(cast[i], cast[k]) ? 0.8 : 0.9) << theme << ": " << cast[i] << " and " << cast[k];
      }
  }
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The two runs differ only in their output folder. The file lists are compared first, so that
// walking the first run's names covers the second run too.
TEST(Generator, TwoRunsWriteIdenticalBytes) {
  fs::path base = fs::temp_directory_path() / ("artgen_twice_" + std::to_string(::getpid()));
  fs::remove_all(base);
  GenerateResult runs[2];
  for (int i = 0; i < 2; ++i) {
    GenerateOptions options{ARTGEN_CATALOGUE, ARTGEN_ART, MUSICGEN_CONTENT, (base / std::to_string(i)).string(), 4};
    runs[i] = GenerateContent(options);
  }
  ASSERT_EQ(runs[0].files, runs[1].files);
  EXPECT_GT(runs[0].files.size(), 300u);
  for (const std::string& file : runs[0].files)
    ASSERT_EQ(ReadBytes(base / "0" / file), ReadBytes(base / "1" / file)) << file;
  EXPECT_EQ(ReadBytes(base / "0/art_manifest.json"), ReadBytes(base / "1/art_manifest.json"));
  fs::remove_all(base);
}

// Broken designer data: each gives an ArtError naming the place.
struct BrokenCase {
  const char* label;
  bool themes;  // which file the text stands for
  const char* text;
  const char* message;
};

class BrokenArtDataTest : public ::testing::TestWithParam<BrokenCase> {};

// A case passes only if an ArtError is thrown and its text contains the expected message. The
// message may be just a part of the text, so a case can give the piece that names the place.
TEST_P(BrokenArtDataTest, GivesAClearError) {
  const BrokenCase& c = GetParam();
  ArtData art;
  try {
    if (c.themes) ParseThemes(c.text, "themes.json", art);
    else ParsePerformers(c.text, "performers.json", art);
    FAIL() << c.label << ": no error";
  } catch (const ArtError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.label << ": " << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenArtDataTest,
    ::testing::Values(
        BrokenCase{"not JSON", true, "{\"themes\": [", "themes.json: not valid JSON"},
        BrokenCase{"no themes", true, "{}", "themes.json: missing field 'themes'"},
        BrokenCase{"bad colour", true, R"({"themes": [{"theme": "Theme1", "decor": "sun", "sky_top": "blue"}]})",
                   "themes[0] (Theme1): 'sky_top' must be a colour"},
        BrokenCase{"unknown decor", true, R"({"themes": [{"theme": "Theme1", "decor": "rain"}]})",
                   "themes[0] (Theme1): unknown decor 'rain'"},
        BrokenCase{"misspelt field", true, R"({"themes": [{"theme": "Theme1", "lihgt": true}]})",
                   "unknown field 'lihgt'"},
        BrokenCase{"unknown prop", false, R"({"colors": {}, "props": {"hat": "cap"}})", "props: hat: must be one of"},
        BrokenCase{"role too wide", false,
                   R"({"colors": {}, "props": {}, "roles": {"bass": {"shape": "boxy", "width": 900}}})",
                   "roles: bass: 'width' is 900"},
        BrokenCase{"shape word", false, R"({"colors": {}, "props": {}, "roles": {"bass": {"shape": "tall"}}})",
                   "'shape' must be \"round\" or \"boxy\""}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Generator, PerformerWithoutAColourStopsBeforeWriting) {
  fs::path base = fs::temp_directory_path() / ("artgen_broken_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "art");
  fs::copy_file(fs::path(ARTGEN_ART) / "themes.json", base / "art/themes.json");
  std::string performers = ReadBytes(fs::path(ARTGEN_ART) / "performers.json");
  // The search includes the start of the colour value, so it finds the entry of the colour table
  // and not another mention of the performer.
  size_t at = performers.find("\"ufo\": \"#");
  ASSERT_NE(at, std::string::npos);
  // Replaces the five characters of the quoted key and leaves its value. The file stays valid
  // JSON, and only the link from performer to colour is gone.
  performers.replace(at, 5, "\"saucer_man\"");
  std::ofstream(base / "art/performers.json") << performers;
  GenerateOptions options{ARTGEN_CATALOGUE, (base / "art").string(), MUSICGEN_CONTENT, (base / "out").string(), 2};
  try {
    GenerateContent(options);
    ADD_FAILURE() << "no error";
  } catch (const ArtError& error) {
    EXPECT_NE(std::string(error.what()).find("no colour for performer 'ufo'"), std::string::npos) << error.what();
  }
  // The output folder must not exist at all, which shows that the generator refused before writing
  // its first file.
  EXPECT_FALSE(fs::exists(base / "out"));
  fs::remove_all(base);
}

}  // namespace
}  // namespace artgen

namespace artgen {
namespace {

// Every speaker pumps eight beats at the base tempo; the stage speeds them to the theme's.
TEST(StageFigures, SpeakerConesPumpOnEveryBeat) {
  ArtData art = LoadArtData(ARTGEN_ART);
  for (const char* theme : {"Theme1", "Theme2"}) {
    const ThemeArt& look = art.Theme(theme);
    Posed posed(Load(SpeakerSkeleton(look)), "Play");
    ASSERT_TRUE(posed.found());
    // Seconds per beat. The cone is read on each beat and again 0.6 of the way to the next, where
    // its scale must be more than 0.1 smaller.
    double beat = 60.0 / kSpeakerBaseBpm;
    for (int i = 0; i < kSpeakerBeats; ++i) {
      float on = posed.LocalAt("woofer", i * beat).scale_x;
      float off = posed.LocalAt("woofer", i * beat + beat * 0.6).scale_x;
      EXPECT_GT(on, off + 0.1f) << theme << " beat " << i;
    }
  }
}

TEST(StageFigures, SlotCreatureMovesInEveryIdle) {
  ArtData art = LoadArtData(ARTGEN_ART);
  auto data = Load(SlotIdleSkeleton(art.Theme("Theme3")));
  ASSERT_TRUE(data);
  engine::SkeletonPose pose(data);
  // Index 0 stands for plain "idle" and 1 to 8 for "idle_1" to "idle_8", nine animations in all.
  for (int i = 0; i <= 8; ++i) {
    std::string name = i == 0 ? "idle" : "idle_" + std::to_string(i);
    const engine::AnimationData* animation = data->FindAnimation(name);
    ASSERT_NE(animation, nullptr) << name;
    EXPECT_GE(animation->duration, 1.5f) << name;
    EXPECT_LE(animation->duration, 4.0f) << name;
    // Somewhere in the loop a bone leaves the setup pose.
    bool moved = false;
    // Samples every 0.05 s and stops at the first bone found away from its setup pose; a 4 s loop
    // takes about 80 poses at most.
    for (float t = 0; t < animation->duration && !moved; t += 0.05f) {
      pose.Pose(animation, t);
      for (size_t b = 0; b < data->bones.size() && !moved; ++b) {
        const engine::BoneLocal& local = pose.local(int(b));
        const engine::BoneData& setup = data->bones[b];
        // The margins keep rounding from counting as movement: more than 2 in rotation or
        // position, or more than 0.02 in vertical scale.
        moved = std::fabs(local.rotation - setup.rotation) > 2 || std::fabs(local.x - setup.x) > 2 ||
                std::fabs(local.y - setup.y) > 2 || std::fabs(local.scale_y - setup.scale_y) > 0.02f;
      }
    }
    EXPECT_TRUE(moved) << name;
  }
}

TEST(Generator, SpeakerTempoOffTheFamilyIsRefused) {
  fs::path base = fs::temp_directory_path() / ("artgen_tempo_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "art");
  fs::copy_file(fs::path(ARTGEN_ART) / "performers.json", base / "art/performers.json");
  std::string themes = ReadBytes(fs::path(ARTGEN_ART) / "themes.json");
  size_t at = themes.find("\"speaker_bpm\": 90");
  ASSERT_NE(at, std::string::npos);
  // The 17 characters are the key, the colon, the space and the old number, so the rest of the
  // theme is untouched. The error must name both the theme and the new value.
  themes.replace(at, 17, "\"speaker_bpm\": 97");
  std::ofstream(base / "art/themes.json") << themes;
  GenerateOptions options{ARTGEN_CATALOGUE, (base / "art").string(), MUSICGEN_CONTENT, (base / "out").string(), 1};
  try {
    GenerateContent(options);
    ADD_FAILURE() << "no error";
  } catch (const ArtError& error) {
    EXPECT_NE(std::string(error.what()).find("Theme2: speaker_bpm 97"), std::string::npos) << error.what();
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace artgen
