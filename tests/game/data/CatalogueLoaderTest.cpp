// The catalogue reader: what a good file becomes, and the message each kind of broken file gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"
#include "game/data/CatalogueLoader.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using Json = nlohmann::ordered_json;

namespace {

// A small valid catalogue: one card, two sounds.
Json SmallCatalogue() {
  // Most tests start from this document and change one or two things in it, so its values are part
  // of their expected messages: breaking the second character yields a prefix of "Characters[1]
  // (Index 2)". The two characters differ in theme, lock state and the letter case of their sound
  // names. A path changed here must also change in FakeContent::Complete, which rebuilds the same
  // paths.
  return Json::parse(R"({
    "Thumbs": [
      {"Index": 1, "Theme": "Theme1", "Name": "Sunny Street", "Family": "day", "_textColor": [1, 0.5, 0.25, 1],
       "CycleTime": 4.8, "Icon": "art/Theme1/thumb.png", "BG": "art/Theme1/bg.png"}
    ],
    "Characters": [
      {"Index": 1, "Theme": "Theme1", "Role": "melody", "IsLock": false, "verse1Sound": "blue1", "verse2Sound": "blue2",
       "SkeletonData": "skeletons/Theme1/blue.json", "StandBySprite": "art/Theme1/blue_standby.png",
       "IconActive": "art/Theme1/blue_icon.png", "IconDisable": "art/Theme1/blue_icon_used.png"},
      {"Index": 2, "Theme": "Theme2", "Role": "bass", "IsLock": true, "verse1Sound": "h_navi0", "verse2Sound": "H_Navi2",
       "SkeletonData": "skeletons/Theme2/navi.json", "StandBySprite": "art/Theme2/navi_standby.png",
       "IconActive": "art/Theme2/navi_icon.png", "IconDisable": "art/Theme2/navi_icon_used.png"}
    ]
  })");
}

// Shared ground for the loader tests. The error list is passed to each load and is added to, not
// cleared, so a test that loads more than once sees the messages of its earlier loads first.
class CatalogueLoaderTest : public ::testing::Test {
 protected:
  // Records log lines while the test runs, because a problem is expected both in the error list
  // and as an Error line in the log.
  engine::LogCapture log;
  std::vector<std::string> errors;

  // The messages are checked through the capture; keep them off the test output.
  void SetUp() override { engine::Log::SetPrintToStderr(false); }
  // The switch is static, so it outlives this fixture; without turning it back on, later tests in
  // the same process would run with printing off.
  void TearDown() override { engine::Log::SetPrintToStderr(true); }

  // Turns the edited document back into text so that the loader's own parsing runs too.
  // "test.json" is just the label that opens each message; no such file is read. With files left
  // null, the resource paths are not looked up, so the pictures and skeletons need not exist.
  std::optional<Catalogue> Parse(const Json& json, const ContentFileChecker* files = nullptr) {
    return ParseCatalogue(json.dump(), "test.json", &errors, files);
  }
};

TEST_F(CatalogueLoaderTest, GoodFileFillsEveryField) {
  auto catalogue = Parse(SmallCatalogue());
  ASSERT_TRUE(catalogue) << ::testing::PrintToString(errors);
  EXPECT_THAT(errors, SizeIs(0));
  // Success has to be quiet in both channels: no message in the list and no Error line in the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

  ASSERT_THAT(catalogue->Thumbs->Thumbs, SizeIs(1));
  const ThumbConfigItem& card = *catalogue->Thumbs->Thumbs[0];
  EXPECT_EQ(card.Index, 1);
  EXPECT_EQ(card.Theme, ThemeEnum::Theme1);
  EXPECT_EQ(card.Name, "Sunny Street");
  EXPECT_EQ(card.Family, "day");
  // Compared exactly, since 1, 0.5 and 0.25 have exact float values. 4.8 does not, hence the float
  // comparison for CycleTime below.
  EXPECT_EQ(card._textColor, (engine::Color{1, 0.5f, 0.25f, 1}));
  EXPECT_FLOAT_EQ(card.CycleTime, 4.8f);
  EXPECT_EQ(card.Icon.Path, "art/Theme1/thumb.png");
  EXPECT_EQ(card.BG.Path, "art/Theme1/bg.png");

  // ASSERT rather than EXPECT: it leaves the test on failure, before the lines below dereference a
  // record that may not be there.
  ASSERT_THAT(catalogue->Characters->Characters, SizeIs(2));
  ASSERT_NE(catalogue->Characters->GetData(2), nullptr);
  const CharacterSoundData& night = *catalogue->Characters->GetData(2);
  EXPECT_EQ(night.Theme, ThemeEnum::Theme2);
  EXPECT_TRUE(night.IsLock);
  EXPECT_EQ(night.Role, "bass");
  // Kept as written: the performer matches names ignoring case, the content check asks for exact case.
  EXPECT_EQ(night.verse1Sound, "h_navi0");
  EXPECT_EQ(night.verse2Sound, "H_Navi2");
  EXPECT_EQ(night.SkeletonData.Path, "skeletons/Theme2/navi.json");
  EXPECT_EQ(night.StandBySprite.Path, "art/Theme2/navi_standby.png");
  EXPECT_EQ(night.IconActive.Path, "art/Theme2/navi_icon.png");
  EXPECT_EQ(night.IconDisable.Path, "art/Theme2/navi_icon_used.png");
  // Levels is filled in as an empty asset even though the file has no such list; a file that does
  // write 'Levels' is refused, as the UnknownTopField case shows.
  EXPECT_TRUE(catalogue->Levels->Levels.empty());
}

// These two fields are optional, whereas leaving out Name, Index or verse2Sound is an error in the
// cases below. Role falls back from "melody" to an empty text, and CycleTime to the 4.8 that a new
// ThumbConfigItem holds.
TEST_F(CatalogueLoaderTest, AbsentCycleTimeAndRoleKeepTheRecordDefaults) {
  Json json = SmallCatalogue();
  json["Thumbs"][0].erase("CycleTime");
  json["Characters"][0].erase("Role");
  auto catalogue = Parse(json);
  ASSERT_TRUE(catalogue) << ::testing::PrintToString(errors);
  EXPECT_FLOAT_EQ(catalogue->Thumbs->Thumbs[0]->CycleTime, 4.8f);
  EXPECT_EQ(catalogue->Characters->Characters[0]->Role, "");
}

// One way to spoil the small catalogue and the single message it must give.
struct BrokenCase {
  const char* name;
  // Gets the whole document by reference, so a case can edit one field or, like RootNotObject,
  // replace the root itself.
  std::function<void(Json&)> breakIt;
  std::string message;  // the whole line, file name first
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing case
// would be shown as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture, for Parse, errors and log, with the parameter interface, for GetParam.
class CatalogueLoaderErrorTest : public CatalogueLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(CatalogueLoaderErrorTest, ReportsTheFileTheEntryAndTheProblem) {
  Json json = SmallCatalogue();
  GetParam().breakIt(json);
  EXPECT_FALSE(Parse(json));
  // One matcher means exactly one message: a fault that also set off follow-up complaints would
  // fail here, as would a message that differs by a single character.
  EXPECT_THAT(errors, ElementsAre(GetParam().message));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, GetParam().message));
}

// The "(Index N)" part appears once the entry's Index could be read, so MissingIndex and
// FractionalIndex name the list position alone, while DuplicateSoundIndex still shows Index 1. The
// number cases sit just past a limit: 4294967296 is 2^32, which would wrap to 0 in 32 bits,
// -2147483649 is one below the smallest 32-bit int, and 1e39 fits a double but not a float.
const BrokenCase kBrokenCases[] = {
    {"RootNotObject", [](Json& j) { j = Json::array(); },
     "test.json: the catalogue must be a JSON object with 'Thumbs' and 'Characters' lists"},
    {"MissingList", [](Json& j) { j.erase("Characters"); }, "test.json: missing field 'Characters'"},
    {"ListNotList", [](Json& j) { j["Thumbs"] = Json::object(); }, "test.json: Thumbs: must be a list"},
    {"UnknownTopField", [](Json& j) { j["Levels"] = Json::array(); }, "test.json: unknown field 'Levels'"},
    {"EntryNotObject", [](Json& j) { j["Characters"][1] = 7; }, "test.json: Characters[1]: must be an object"},
    {"UnknownSoundName", [](Json& j) { j["Characters"][1]["verse1Sound"] = "blu1"; },
     "test.json: Characters[1] (Index 2): unknown sound name 'blu1'"},
    {"ClickIsNoVerse", [](Json& j) { j["Characters"][0]["verse2Sound"] = "click"; },
     "test.json: Characters[0] (Index 1): 'click' is not a verse clip"},
    {"NoneIsNoVerse", [](Json& j) { j["Characters"][0]["verse1Sound"] = "None"; },
     "test.json: Characters[0] (Index 1): 'None' is not a verse clip"},
    {"SoundNotText", [](Json& j) { j["Characters"][0]["verse1Sound"] = 2; },
     "test.json: Characters[0] (Index 1): field 'verse1Sound' must be a sound name"},
    {"DuplicateSoundIndex", [](Json& j) { j["Characters"][1]["Index"] = 1; },
     "test.json: Characters[1] (Index 1): duplicate Index 1 (first used by Characters[0])"},
    {"DuplicateCardIndex",
     [](Json& j) {
       j["Thumbs"].push_back(j["Thumbs"][0]);
       // A different theme does not excuse the repeated Index. The check is per list, though: in
       // the good file a card and a character both use Index 1.
       j["Thumbs"][1]["Theme"] = "Theme2";
     },
     "test.json: Thumbs[1] (Index 1): duplicate Index 1 (first used by Thumbs[0])"},
    {"UnknownTheme", [](Json& j) { j["Characters"][0]["Theme"] = "Theme7"; },
     "test.json: Characters[0] (Index 1): unknown theme 'Theme7'"},
    {"NoneTheme", [](Json& j) { j["Thumbs"][0]["Theme"] = "none"; },
     "test.json: Thumbs[0] (Index 1): unknown theme 'none'"},
    {"ThemeCaseMatters", [](Json& j) { j["Characters"][0]["Theme"] = "theme1"; },
     "test.json: Characters[0] (Index 1): unknown theme 'theme1'"},
    {"MissingField", [](Json& j) { j["Characters"][1].erase("verse2Sound"); },
     "test.json: Characters[1] (Index 2): missing field 'verse2Sound'"},
    {"MissingIndex", [](Json& j) { j["Characters"][1].erase("Index"); },
     "test.json: Characters[1]: missing field 'Index'"},
    {"MissingCardName", [](Json& j) { j["Thumbs"][0].erase("Name"); },
     "test.json: Thumbs[0] (Index 1): missing field 'Name'"},
    {"FractionalIndex", [](Json& j) { j["Characters"][0]["Index"] = 1.5; },
     "test.json: Characters[0]: field 'Index' must be a 32-bit whole number"},
    {"IndexTooLarge", [](Json& j) { j["Characters"][0]["Index"] = 4294967296LL; },
     "test.json: Characters[0]: field 'Index' must be a 32-bit whole number"},
    {"IndexTooSmall", [](Json& j) { j["Characters"][0]["Index"] = -2147483649LL; },
     "test.json: Characters[0]: field 'Index' must be a 32-bit whole number"},
    {"MisspeltField", [](Json& j) { j["Characters"][0]["IsLocked"] = true; },
     "test.json: Characters[0] (Index 1): unknown field 'IsLocked'"},
    {"LockNotBool", [](Json& j) { j["Characters"][0]["IsLock"] = 1; },
     "test.json: Characters[0] (Index 1): field 'IsLock' must be true or false"},
    {"AbsolutePath", [](Json& j) { j["Characters"][0]["IconActive"] = "/etc/blue.png"; },
     "test.json: Characters[0] (Index 1): field 'IconActive' must be a relative resource path like "
     "\"art/Theme1/thumb.png\""},
    {"PathGoesUp", [](Json& j) { j["Thumbs"][0]["BG"] = "art/../../bg.png"; },
     "test.json: Thumbs[0] (Index 1): field 'BG' must be a relative resource path like \"art/Theme1/thumb.png\""},
    {"EmptyPath", [](Json& j) { j["Characters"][1]["SkeletonData"] = ""; },
     "test.json: Characters[1] (Index 2): field 'SkeletonData' must be a relative resource path like "
     "\"art/Theme1/thumb.png\""},
    {"ColourTooShort",
     [](Json& j) {
       // Each number is within 0 to 1, so the length is the one thing wrong here.
       j["Thumbs"][0]["_textColor"] = Json::array({1, 1, 1});
     },
     "test.json: Thumbs[0] (Index 1): field '_textColor' must be four numbers from 0 to 1 (red, green, blue, alpha)"},
    {"ColourOutOfRange", [](Json& j) { j["Thumbs"][0]["_textColor"][1] = 255; },
     "test.json: Thumbs[0] (Index 1): field '_textColor' must be four numbers from 0 to 1 (red, green, blue, alpha)"},
    {"CycleNotPositive", [](Json& j) { j["Thumbs"][0]["CycleTime"] = 0; },
     "test.json: Thumbs[0] (Index 1): field 'CycleTime' must be a number of seconds above 0"},
    {"CyclePastAnyFloat", [](Json& j) { j["Thumbs"][0]["CycleTime"] = 1e39; },
     "test.json: Thumbs[0] (Index 1): field 'CycleTime' must be a number of seconds above 0"},
};

// The case name becomes the last part of the test name, so it must be unique and made of letters
// and digits; GoogleTest rejects spaces or punctuation there.
INSTANTIATE_TEST_SUITE_P(Broken, CatalogueLoaderErrorTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueLoaderTest, MalformedJsonNamesTheFileAndThePlace) {
  EXPECT_FALSE(ParseCatalogue("{\"Thumbs\": [", "content/catalogue.json", &errors));
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr("content/catalogue.json: not valid JSON: "));
  // The text is 12 characters long, so column 13 is the place just past its end, where the parser
  // still expected a value.
  EXPECT_THAT(errors[0], HasSubstr("line 1, column 13"));
  EXPECT_FALSE(ParseCatalogue("", "empty.json", &errors));
  // Uses back() because the message of the first load is still in the list.
  EXPECT_THAT(errors.back(), HasSubstr("empty.json: not valid JSON: "));
}

TEST_F(CatalogueLoaderTest, EveryProblemOfTheFileIsReportedInOneRun) {
  Json json = SmallCatalogue();
  json["Characters"][0]["verse1Sound"] = "blu1";
  json["Characters"][1]["Theme"] = "Theme9";
  json["Thumbs"][0].erase("BG");
  EXPECT_FALSE(Parse(json));
  // The card is broken last but reported first: cards come before characters, and characters
  // follow in list order. Each line names its own entry, so one problem does not hide those after
  // it.
  EXPECT_THAT(errors, ElementsAre("test.json: Thumbs[0] (Index 1): missing field 'BG'",
                                  "test.json: Characters[0] (Index 1): unknown sound name 'blu1'",
                                  "test.json: Characters[1] (Index 2): unknown theme 'Theme9'"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
}

TEST_F(CatalogueLoaderTest, UnreadableFileIsAnErrorNotACrash) {
  auto missing = std::filesystem::temp_directory_path() / "mixstage-no-such-catalogue.json";
  EXPECT_FALSE(LoadCatalogue(missing, &errors));
  // A folder exists and so passes a plain existence test; it needs its own message.
  EXPECT_FALSE(LoadCatalogue(std::filesystem::temp_directory_path(), &errors));
  // A file far larger than any catalogue (sparse: it costs no disk) is refused before it is read.
  testutil::TempDir dir;
  const auto huge = dir / "catalogue.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // resize. The content starts as valid JSON, which leaves the size as the reason for refusal.
  std::ofstream(huge) << "{}";
  // 1 GiB, 128 times the 8 MiB limit.
  std::filesystem::resize_file(huge, size_t(1) << 30);
  EXPECT_FALSE(LoadCatalogue(huge, &errors));
  // One message from each of the three loads, in the order of the calls.
  EXPECT_THAT(errors,
              ElementsAre(missing.string() + ": cannot open the file",
                          std::filesystem::temp_directory_path().string() + ": is a folder, not a regular file",
                          huge.string() + ": is larger than 8 MiB, the most this program reads of such a file"));
}

TEST_F(CatalogueLoaderTest, LoadsFromAFile) {
  auto file = std::filesystem::temp_directory_path() /
              ("mixstage-catalogue-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  // Written with an indent of 2, so this load reads text spread over many lines, unlike the
  // compact text Parse hands over. The stream is closed before the file is loaded.
  std::ofstream(file) << SmallCatalogue().dump(2);
  auto catalogue = LoadCatalogue(file, &errors);
  // Removed before the first ASSERT, which would leave the function on failure and the file
  // behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(catalogue) << ::testing::PrintToString(errors);
  ASSERT_THAT(catalogue->Characters->Characters, SizeIs(2));
  EXPECT_EQ(catalogue->Characters->Characters[0]->verse2Sound, "blue2");
}

// Generated files stand-in: a set of pictures and a map of skeletons to their animations.
struct FakeContent {
  std::set<std::string> pictures;
  std::map<std::string, std::vector<std::string>> skeletons;
  // Paths from both callbacks, in the order asked, repeats included.
  std::vector<std::string> asked;

  // The callbacks hold a pointer to this object, so it must outlive the checker and stay where it
  // is. They look in the sets when called, not when the checker is made.
  ContentFileChecker Checker() {
    return {[this](const std::string& path) {
              asked.push_back(path);
              // An empty text means the picture is fine; other text ends up in the loader's
              // message after the path.
              return pictures.count(path) > 0 ? "" : "no such file";
            },
            [this](const std::string& path) -> std::optional<std::vector<std::string>> {
              asked.push_back(path);
              auto it = skeletons.find(path);
              // No value means the skeleton itself is missing, which gives a different message
              // from a skeleton that lacks an animation.
              if (it == skeletons.end()) return std::nullopt;
              return it->second;
            },
            {},
            {}};
  }
  // Everything SmallCatalogue names, present and complete.
  static FakeContent Complete() {
    FakeContent c;
    for (std::string theme : {"Theme1", "Theme2"}) {
      std::string stem = theme == "Theme1" ? "blue" : "navi";
      for (std::string suffix : {"_standby.png", "_icon.png", "_icon_used.png"})
        c.pictures.insert("art/" + theme + "/" + stem + suffix);
      // Sound_1 and Sound_2 are the names the loader looks for; "idle" is an extra that it does
      // not require.
      c.skeletons["skeletons/" + theme + "/" + stem + ".json"] = {"idle", "Sound_1", "Sound_2"};
    }
    c.pictures.insert({"art/Theme1/thumb.png", "art/Theme1/bg.png"});
    return c;
  }
};

TEST_F(CatalogueLoaderTest, GeneratedFilesAreCheckedThroughTheCallerChecker) {
  FakeContent content = FakeContent::Complete();
  ContentFileChecker checker = content.Checker();
  ASSERT_TRUE(Parse(SmallCatalogue(), &checker)) << ::testing::PrintToString(errors);
  EXPECT_THAT(content.asked, Contains("skeletons/Theme2/navi.json"));
  EXPECT_THAT(content.asked, Contains("art/Theme1/bg.png"));
  // Two pictures for the card, then three pictures and one skeleton for each of the two
  // characters: 2 + 2 * 4 = 10.
  EXPECT_THAT(content.asked, SizeIs(10));
}

TEST_F(CatalogueLoaderTest, MissingGeneratedFilesFailTheLoad) {
  FakeContent content = FakeContent::Complete();
  content.pictures.erase("art/Theme1/blue_icon_used.png");
  content.pictures.erase("art/Theme1/bg.png");
  // "sound_2" does not count as "Sound_2", so animation names are compared by exact case. The
  // absent "idle" draws no message.
  content.skeletons["skeletons/Theme1/blue.json"] = {"Sound_1", "sound_2"};
  content.skeletons.erase("skeletons/Theme2/navi.json");
  ContentFileChecker checker = content.Checker();
  EXPECT_FALSE(Parse(SmallCatalogue(), &checker));
  // Within a character the skeleton is reported before the pictures. The second character gives
  // one line, since its pictures are still in the set.
  EXPECT_THAT(errors, ElementsAre("test.json: Thumbs[0] (Index 1): BG picture 'art/Theme1/bg.png': no such file",
                                  "test.json: Characters[0] (Index 1): skeleton 'skeletons/Theme1/blue.json' has no "
                                  "animation 'Sound_2'",
                                  "test.json: Characters[0] (Index 1): IconDisable picture "
                                  "'art/Theme1/blue_icon_used.png': no such file",
                                  "test.json: Characters[1] (Index 2): skeleton 'skeletons/Theme2/navi.json' not found "
                                  "or unreadable"));
}

TEST_F(CatalogueLoaderTest, FilesAreNotAskedAboutWhenTheEntriesAreBroken) {
  // Left empty on purpose: had the loader asked about a file, the answer would have added an error
  // to the one expected.
  FakeContent content;
  ContentFileChecker checker = content.Checker();
  Json json = SmallCatalogue();
  json["Characters"][0]["verse1Sound"] = "blu1";
  EXPECT_FALSE(Parse(json, &checker));
  EXPECT_THAT(errors, SizeIs(1));
  EXPECT_THAT(content.asked, SizeIs(0));
}

}  // namespace
