// The content rules: the shipped catalogue passes them, and each kind of design mistake is named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "game/data/CatalogueCheck.h"
#include "game/data/CatalogueLoader.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Goes up from this source file: the first parent is tests/game/data, then tests/game, tests and
// the project root. Moving this file to another depth means changing the number of steps.
std::filesystem::path ShippedCatalogue() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "content" /
         "catalogue.json";
}

// The shipped catalogue as editable copies, so a case can break one thing and check again.
struct EditableCatalogue {
  // Held by value, so an edit changes only this copy and never the entries that the loaded
  // catalogue shares through pointers.
  std::vector<ThumbConfigItem> cards;
  std::vector<CharacterSoundData> sounds;

  // Makes new shared entries on each call, so later edits to the vectors do not reach a catalogue
  // that was already built.
  Catalogue Build() const {
    Catalogue catalogue;
    for (const auto& card : cards) catalogue.Thumbs->Thumbs.push_back(std::make_shared<ThumbConfigItem>(card));
    for (const auto& sound : sounds)
      catalogue.Characters->Characters.push_back(std::make_shared<CharacterSoundData>(sound));
    return catalogue;
  }
  // The sound of a theme playing this verse-1 clip.
  CharacterSoundData& Find(ThemeEnum theme, std::string_view verse1) {
    // Looks at the current values: once a case has renamed verse1Sound, the old name no longer
    // finds the entry. The returned reference points into the vector, so adding or removing sounds
    // can invalidate it.
    auto it = std::find_if(sounds.begin(), sounds.end(),
                           [&](const auto& s) { return s.Theme == theme && s.verse1Sound == verse1; });
    // Stops a case whose clip has left the shipped content with a clear message, instead of
    // editing past the end.
    if (it == sounds.end()) throw std::runtime_error("no sound " + std::string(verse1));
    return *it;
  }
  // Removes nothing when no sound matches, unlike Find, which throws. The case would then fail
  // because its problem is not reported.
  void Remove(ThemeEnum theme, std::string_view verse1) {
    std::erase_if(sounds, [&](const auto& s) { return s.Theme == theme && s.verse1Sound == verse1; });
  }
};

class CatalogueCheckTest : public ::testing::Test {
 protected:
  // Loads the file once per suite, not once per test. The derived mistake suite runs this again
  // for itself, using the same static pointer, which TearDownTestSuite has set back to null in
  // between.
  static void SetUpTestSuite() {
    engine::Log::SetPrintToStderr(false);
    std::vector<std::string> errors;
    auto catalogue = LoadCatalogue(ShippedCatalogue(), &errors);
    // Restored before the assertion, since a failed ASSERT returns at once and would leave
    // printing off for later tests.
    engine::Log::SetPrintToStderr(true);
    // On failure shipped stays null, which is what the ASSERT_NE at the start of the tests guards
    // against.
    ASSERT_TRUE(catalogue) << ::testing::PrintToString(errors);
    shipped = new Catalogue(std::move(*catalogue));
  }
  static void TearDownTestSuite() {
    delete shipped;
    shipped = nullptr;
  }
  static EditableCatalogue Editable() {
    EditableCatalogue e;
    for (const auto& card : shipped->Thumbs->Thumbs) e.cards.push_back(*card);
    for (const auto& sound : shipped->Characters->Characters) e.sounds.push_back(*sound);
    return e;
  }
  static inline Catalogue* shipped = nullptr;
};

// Passes no file checker, so only the rules on the catalogue's own data are tried here.
TEST_F(CatalogueCheckTest, ShippedCatalogueKeepsEveryRule) {
  ASSERT_NE(shipped, nullptr);
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckCatalogue(*shipped, problems));
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(CatalogueCheckTest, ShippedCatalogueNamesEachGeneratedFileOnce) {
  ASSERT_NE(shipped, nullptr);
  std::vector<std::string> asked;
  // Both callbacks note the path and answer that the file is fine: an empty string means no
  // problem with a picture, and the list names the animations a skeleton has. The test thus needs
  // no generated files on disk.
  ContentFileChecker record{[&](const std::string& p) { return asked.push_back(p), std::string(); },
                            [&](const std::string& p) -> std::optional<std::vector<std::string>> {
                              asked.push_back(p);
                              return std::vector<std::string>{"Sound_1", "Sound_2"};
                            },
                            {},
                            {}};
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckCatalogue(*shipped, problems, &record)) << ::testing::PrintToString(problems);
  std::vector<std::string> sorted = asked;
  std::sort(sorted.begin(), sorted.end());
  // adjacent_find compares neighbours only, so the paths have to be sorted for it to find every
  // repeat.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // Two files are asked for per card and four per sound, so 6 cards and 60 sounds would give 12 +
  // 240 = 252 paths. A new file field on either type changes these factors.
  EXPECT_EQ(asked.size(), 2 * shipped->Thumbs->Thumbs.size() + 4 * shipped->Characters->Characters.size());
}

TEST(ClipFactsTest, EveryVerseClipHasARoleAndAFamily) {
  for (std::string_view name : SoundNames()) {
    ESound clip = *SoundFromName(name);
    // None and click are the two names that no verse may use, so they must have no role; every
    // other name must have one.
    bool verse = clip != ESound::None && clip != ESound::click;
    EXPECT_EQ(RoleOfClip(clip).empty(), !verse) << name;
    if (verse) {
      EXPECT_EQ(IsNightClip(clip), name.starts_with("H_")) << name;
    }
  }
  // The loop only proves that a role exists; these two lines pin actual values, one for a night
  // clip and one for a day clip.
  EXPECT_EQ(RoleOfClip(ESound::H_Navi0), "bass");
  EXPECT_EQ(RoleOfClip(ESound::sun2), "melody");
}

// One design mistake: makeIt breaks a fresh copy of the shipped catalogue, and problem is a
// fragment that one of the reported lines must contain.
struct MistakeCase {
  const char* name;
  std::function<void(EditableCatalogue&)> makeIt;
  std::string problem;
};

// Lets gtest show the case by name in its output; without it the struct would be printed as raw
// bytes.
void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

class CatalogueMistakeTest : public CatalogueCheckTest, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(CatalogueMistakeTest, IsReported) {
  ASSERT_NE(shipped, nullptr);
  EditableCatalogue edited = Editable();
  GetParam().makeIt(edited);
  // The line put in beforehand must still be first afterwards: CheckCatalogue appends to the list
  // and does not clear it.
  std::vector<std::string> problems = {"earlier line"};
  EXPECT_FALSE(CheckCatalogue(edited.Build(), problems));
  EXPECT_EQ(problems.front(), "earlier line");
  // Looks for one matching line among possibly several, since a single edit can break more than
  // one rule. Removing Brown, for instance, leaves Theme1 short of beats and also with 9 sounds
  // instead of 10.
  EXPECT_THAT(problems, Contains(HasSubstr(GetParam().problem)));
}

using T = ThemeEnum;

// The expected texts depend on the shipped content, so a content change can require an edit here.
// TooManyLocks expects 4 locked sounds after locking one, so Theme1 must ship with 3; TooFewLocks
// expects 1 after freeing one, so Theme4 must ship with 2.
const MistakeCase kMistakes[] = {
    {"NameOnlyRightIgnoringCase", [](auto& c) { c.Find(T::Theme2, "H_Blue1").verse1Sound = "h_blue1"; },
     "verse1Sound 'h_blue1' should be written 'H_Blue1'"},
    {"UnknownName", [](auto& c) { c.Find(T::Theme1, "Navi1").verse2Sound = "Navi3"; },
     "verse2Sound 'Navi3' is not a sound name"},
    {"ClickAsVerse", [](auto& c) { c.Find(T::Theme1, "Navi1").verse2Sound = "click"; },
     "verse2Sound 'click' is not a verse clip"},
    {"NightClipInDayTheme", [](auto& c) { c.Find(T::Theme1, "blue1").verse2Sound = "H_Blue2"; },
     "verse2Sound 'H_Blue2' is a night clip in the day theme Theme1"},
    {"DayClipInNightTheme", [](auto& c) { c.Find(T::Theme6, "H_Sun1").verse1Sound = "Sun"; },
     "verse1Sound 'Sun' is a day clip in the night theme Theme6"},
    {"RoleDisagreesWithClip", [](auto& c) { c.Find(T::Theme1, "UFO").Role = "melody"; },
     "verse1Sound 'UFO' plays effects but the sound's Role is melody"},
    {"UnknownRole", [](auto& c) { c.Find(T::Theme1, "Brown").Role = "drums"; },
     "Role must be one of beats, bass, harmony, melody, voices, effects, not 'drums'"},
    {"DuplicateIndex", [](auto& c) { c.sounds[20].Index = c.sounds[18].Index; },
     "duplicate Index (first used by Characters[18])"},
    {"SoundWithoutTheme", [](auto& c) { c.Find(T::Theme1, "Green").Theme = T::none; }, "has no playable theme (none)"},
    {"TooFewSounds", [](auto& c) { c.Remove(T::Theme5, "mint1"); }, "Theme5: 9 sounds, needs 10 (the palette's cells)"},
    {"TooManySounds",
     [](auto& c) {
       for (int i = 0; i < 3; ++i) {
         // Copied by value, because push_back may move the vector's storage and leave a reference
         // dangling. Three copies on top of the shipped 10 give the 13 in the message.
         CharacterSoundData copy = c.Find(T::Theme1, "Green");
         // Each copy gets its own Index and skeleton name, so that the number of sounds is the
         // mistake under test and not a repeated Index or art name.
         copy.Index = 100 + i;
         copy.SkeletonData.Path = "skeletons/Theme1/green" + std::to_string(i) + ".json";
         c.sounds.push_back(copy);
       }
     },
     "Theme1: 13 sounds, needs 10 (the palette's cells)"},
    {"BandWithoutSecondBeat", [](auto& c) { c.Remove(T::Theme1, "Brown"); },
     "Theme1: 1 beats sounds, needs at least 2"},
    {"BandWithoutBass", [](auto& c) { c.Remove(T::Theme3, "Purple1"); }, "Theme3: 0 bass sounds, needs at least 1"},
    {"TooFewLocks", [](auto& c) { c.Find(T::Theme4, "H_Navi0").IsLock = false; },
     "Theme4: 1 locked sounds, needs 2 to 3"},
    {"TooManyLocks", [](auto& c) { c.Find(T::Theme1, "Brown").IsLock = true; },
     "Theme1: 4 locked sounds, needs 2 to 3"},
    {"FewerFreeSoundsThanSlots",
     [](auto& c) {
       // Two more locks make 4 of 10, leaving 6 free. With 10 sounds the permitted 3 locks leave
       // exactly 7, so this edit also exceeds the lock limit.
       c.Find(T::Theme3, "Grey1").IsLock = true;
       c.Find(T::Theme3, "Purple1").IsLock = true;
     },
     "Theme3: 6 free sounds, needs at least 7 (the stage's slots, filled without an advertisement)"},
    {"EveryLockOneRole",
     [](auto& c) {
       // Frees one sound and locks another, so the number of locks stays the same and only the
       // spread of roles changes.
       c.Find(T::Theme3, "White").IsLock = false;
       c.Find(T::Theme3, "Pink1").IsLock = true;
     },
     "Theme3: every locked sound is melody"},
    {"WholeRoleLocked", [](auto& c) { c.Find(T::Theme4, "H_Purple1").IsLock = true; },
     "Theme4: every bass sound is locked"},
    {"ClipUsedNowhere", [](auto& c) { c.Find(T::Theme5, "Pc1").verse2Sound = "Pc1"; },
     "clip 'Pc2' is used by no sound"},
    {"MissingCard", [](auto& c) { c.cards.erase(c.cards.begin() + 3); }, "Theme4: has no theme card"},
    {"SecondCardForATheme", [](auto& c) { c.cards[4].Theme = T::Theme1; },
     "Thumbs[4] (Index 5): a second card for Theme1"},
    {"CardWithoutName", [](auto& c) { c.cards[0].Name.clear(); }, "Thumbs[0] (Index 1): has no Name"},
    {"CycleOfTheOtherFamily", [](auto& c) { c.cards[1].CycleTime = 4.8f; },
     "Thumbs[1] (Index 2): CycleTime 4.8 does not match the night family's 5.333333 s"},
    {"UnknownFamily", [](auto& c) { c.cards[2].Family = "dusk"; },
     "Thumbs[2] (Index 3): Family must be \"day\" or \"night\", not 'dusk'"},
    {"CardArtOffScheme", [](auto& c) { c.cards[5].BG.Path = "art/Theme6/background.png"; },
     "Thumbs[5] (Index 6): BG 'art/Theme6/background.png' should be 'art/Theme6/bg.png'"},
    {"SkeletonInAnotherTheme",
     [](auto& c) { c.Find(T::Theme1, "Brown").SkeletonData.Path = "skeletons/Theme2/brown.json"; },
     "SkeletonData 'skeletons/Theme2/brown.json' should be 'skeletons/Theme1/<name>.json' with "
     "a name of a-z, 0-9 and _"},
    {"PictureOfAnotherPerformer",
     [](auto& c) { c.Find(T::Theme1, "Brown").IconDisable.Path = "art/Theme1/hat_icon_used.png"; },
     "IconDisable 'art/Theme1/hat_icon_used.png' should be 'art/Theme1/brown_icon_used.png'"},
    {"TwoSoundsOneArtName",
     [](auto& c) { c.Find(T::Theme1, "Hat1").SkeletonData.Path = "skeletons/Theme1/brown.json"; },
     "shares the art name 'brown' with Characters["},
};

// Problems name the entry by position and Index, so the designer finds it in the file.
TEST_F(CatalogueCheckTest, EntryProblemsNameThePositionAndTheIndex) {
  ASSERT_NE(shipped, nullptr);
  EditableCatalogue edited = Editable();
  // Ensures that position 12 exists before it is edited; a fatal check is needed because the next
  // line would otherwise index out of range.
  ASSERT_GT(edited.sounds.size(), 12u);
  edited.sounds[12].verse1Sound = "blu1";
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckCatalogue(edited.Build(), problems));
  // The position counts from zero, while the Index is read from the entry itself, so renumbering
  // the content does not break the test.
  EXPECT_THAT(problems, Contains("Characters[12] (Index " + std::to_string(edited.sounds[12].Index) +
                                 "): verse1Sound 'blu1' is not a sound name"));
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Mistakes, CatalogueMistakeTest, ::testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueCheckTest, GeneratedFileProblemsJoinTheRuleViolations) {
  ASSERT_NE(shipped, nullptr);
  // Stands in for the generated files: one picture reports a fault and one skeleton lacks Sound_2,
  // while all others pass.
  ContentFileChecker files{
      [](const std::string& p) { return std::string(p == "art/Theme3/pink_icon.png" ? "cut short" : ""); },
      [](const std::string& p) -> std::optional<std::vector<std::string>> {
        if (p == "skeletons/Theme6/pc.json") return std::vector<std::string>{"Sound_1"};
        return std::vector<std::string>{"Sound_1", "Sound_2"};
      },
      {},
      {}};
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckCatalogue(*shipped, problems, &files));
  EXPECT_THAT(problems, Contains(::testing::EndsWith("IconActive picture 'art/Theme3/pink_icon.png': cut short")));
  EXPECT_THAT(problems,
              Contains(::testing::EndsWith("skeleton 'skeletons/Theme6/pc.json' has no animation 'Sound_2'")));
  // The shipped catalogue breaks no rule by itself, so exactly the two planted file problems may
  // appear.
  EXPECT_EQ(problems.size(), 2u);
}

}  // namespace
