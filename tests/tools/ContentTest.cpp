// The designer's patterns as data: every performer has the role the content brief gives it, melodic
// parts agree with their family's chords, and the event lists carry exactly the pattern's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "musicgen/Pattern.h"

namespace musicgen {
namespace {

// Fixture for the tests that read the real content. They fetch clips through Loaded or Find and
// only read them, so the order in which the tests run does not matter.
class ContentTest : public ::testing::Test {
 protected:
  static const Content& Loaded() {
    // A function-local static is built on the first call and reused by later ones, so the content
    // is parsed once per process. Pointers handed out by Find stay valid until the program ends.
    static const Content content = LoadContent(MUSICGEN_CONTENT);
    return content;
  }
  static const Clip* Find(const std::string& name) {
    for (const Clip& clip : Loaded().clips) {
      if (clip.name == name) return &clip;
    }
    // An unknown name gives null, not a failure, so a caller has to check the pointer before using
    // it.
    return nullptr;
  }
};

TEST_F(ContentTest, EveryPerformerPlaysItsRoleInBothFamilies) {
  const std::map<std::string, std::vector<std::string>> roles = {
      {"beats",
       {"Brown", "Grey1", "Grey2", "Hat1", "Hat2", "Red", "H_Brown", "H_Grey1", "H_Grey2", "H_Hat1", "H_Hat2",
        "H_Red"}},
      {"bass", {"Navi1", "Navi2", "Purple1", "Purple2", "H_Navi0", "H_Navi2", "H_Purple1", "H_Purple2"}},
      {"harmony", {"Green", "mint1", "mint2", "Tree1", "Tree2", "H_Green", "H_Mint1", "H_Mint2", "H_Tree1", "H_Tree2"}},
      {"melody",
       {"blue1", "blue2", "Pink1", "Pink2", "Yellow1", "Yellow2", "Sun", "sun2", "H_Blue1", "H_Blue2", "H_Pink1",
        "H_Pink2", "H_Yellow1", "H_Yellow2", "H_Sun1", "H_Sun2"}},
      {"voices",
       {"Orange", "White", "Pin", "Pc1", "Pc2", "robot", "H_Orange", "H_White1", "H_White2", "H_Pin", "H_Pc1", "H_Pc2",
        "H_Robot"}},
      {"effects", {"UFO", "H_UFO"}},
  };
  size_t verses = 0;
  for (const auto& [role, names] : roles) {
    for (const std::string& name : names) {
      const Clip* clip = Find(name);
      ASSERT_NE(clip, nullptr) << name;
      EXPECT_EQ(clip->role, role) << name;
      // Searching backwards from position 0 can only match at the very start, which makes this a
      // prefix test: H_Brown must be night, Brown must be day.
      EXPECT_EQ(clip->family, name.rfind("H_", 0) == 0 ? "night" : "day") << name;
      ++verses;
    }
  }
  // 12 beats, 8 bass, 10 harmony, 16 melody, 13 voices and 2 effects make 61. The sum counts the
  // table's entries, so it guards against a name dropped from the table, not against an additional
  // clip in the content.
  EXPECT_EQ(verses, 61u);  // the whole contract: every verse name appears above once
}

// Pitch classes of a chord name like "Am", "Bb", "C#m".
std::vector<int> Triad(const std::string& name) {
  const bool minor = name.back() == 'm';
  // ParsePitch needs an octave, so a 4 is appended and the modulo drops it again. "C#m" becomes
  // "C#4", which is 61, so the root is 1 and the triad is 1, 4, 8. The name must not be empty,
  // because back() is called on it.
  const int root = ParsePitch(name.substr(0, minor ? name.size() - 1 : name.size()) + "4") % 12;
  return {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12};
}

TEST_F(ContentTest, NotesStruckOnAChordChangeBelongToThatChord) {
  for (const Clip& clip : Loaded().clips) {
    const Family& family = *Loaded().FindFamily(clip.family);
    ASSERT_EQ(family.chords.size(), 4u) << family.name;  // two beats each over two bars
    for (const Track& track : clip.tracks) {
      for (const Event& event : track.events) {
        // A chord lasts eight steps, so only notes on steps 0, 8, 16 and 24 are held to it. Notes
        // in between may be passing tones, and drum hits have no pitch to compare.
        if (!event.is_note || event.step % 8 != 0) continue;
        // Step 24 picks chord 3. The assertion above on four chords keeps this index in range.
        const std::vector<int> chord = Triad(family.chords[(event.step / 8) % 4]);
        EXPECT_NE(std::find(chord.begin(), chord.end(), event.pitch % 12), chord.end())
            << clip.name << " step " << event.step << " pitch " << event.pitch;
      }
    }
  }
}

// The night family is not the day band transposed: each night verse plays a groove of its own. Its
// rhythm (onset, length and drum sound of every event) shares less than half with its day twin's.
TEST_F(ContentTest, NightVersesHaveGroovesOfTheirOwn) {
  // H_White2 is absent because the day family has a single White, already paired with H_White1.
  const std::pair<const char*, const char*> twins[] = {
      {"Brown", "H_Brown"},     {"Grey1", "H_Grey1"},     {"Grey2", "H_Grey2"}, {"Hat1", "H_Hat1"},
      {"Hat2", "H_Hat2"},       {"Red", "H_Red"},         {"Navi1", "H_Navi0"}, {"Navi2", "H_Navi2"},
      {"Purple1", "H_Purple1"}, {"Purple2", "H_Purple2"}, {"Green", "H_Green"}, {"mint1", "H_Mint1"},
      {"mint2", "H_Mint2"},     {"Tree1", "H_Tree1"},     {"Tree2", "H_Tree2"}, {"blue1", "H_Blue1"},
      {"blue2", "H_Blue2"},     {"Pink1", "H_Pink1"},     {"Pink2", "H_Pink2"}, {"Yellow1", "H_Yellow1"},
      {"Yellow2", "H_Yellow2"}, {"Sun", "H_Sun1"},        {"sun2", "H_Sun2"},   {"Orange", "H_Orange"},
      {"White", "H_White1"},    {"Pin", "H_Pin"},         {"Pc1", "H_Pc1"},     {"Pc2", "H_Pc2"},
      {"robot", "H_Robot"},     {"UFO", "H_UFO"}};
  // Pitch is left out on purpose, so a transposed copy of a day verse still counts as the same
  // rhythm. Being a set, it also merges equal entries from different tracks.
  auto rhythm = [&](const char* name) {
    std::set<std::tuple<int, int, std::string>> out;
    const Clip* clip = Find(name);
    // An unknown name yields an empty set, which the assertion in the loop below reports together
    // with the pair.
    if (!clip) return out;
    for (const Track& track : clip->tracks)
      for (const Event& event : track.events) out.insert({event.step, event.is_note ? event.length : 0, event.sound});
    return out;
  };
  for (const auto& [day, night] : twins) {
    const auto a = rhythm(day), b = rhythm(night);
    ASSERT_FALSE(a.empty() || b.empty()) << day << " / " << night;
    size_t shared = 0;
    for (const auto& item : a) shared += b.count(item);
    // Shared entries divided by distinct entries in both. With 10 and 12 entries, 6 shared give
    // 6/16 = 0.375 and pass, while 8 shared give 8/14 = 0.57 and fail.
    const double similarity = double(shared) / double(a.size() + b.size() - shared);
    EXPECT_LT(similarity, 0.5) << night << " plays " << day << "'s rhythm";
  }
}

TEST_F(ContentTest, EventListsCarryThePatternsEvents) {
  for (const Clip& clip : Loaded().clips) {
    std::ifstream in(std::filesystem::path(MUSICGEN_AUDIO) / "events" / (clip.name + ".json"));
    const nlohmann::json list = nlohmann::json::parse(in)["events"];
    // Multisets ignore order but keep count: two drums hit on the same step are both (step, 0),
    // and the list must carry both.
    std::multiset<std::pair<int, int>> from_pattern, from_list;  // (step, pitch or 0)
    for (const Track& track : clip.tracks) {
      for (const Event& event : track.events) from_pattern.insert({event.step, event.is_note ? event.pitch : 0});
    }
    for (const auto& event : list) from_list.insert({event["step"].get<int>(), event["pitch"].get<int>()});
    EXPECT_EQ(from_pattern, from_list) << clip.name;
  }
}

}  // namespace
}  // namespace musicgen
