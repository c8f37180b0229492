// The pattern loader: pitch names, and clear errors naming the file and entry for malformed data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "musicgen/Pattern.h"

namespace musicgen {
namespace {

// Octaves follow the MIDI convention with C4 at 60: Bb2 is 3 * 12 + 10 = 46. Anything but an
// upper-case letter from A to G, an optional accidental and a one-digit octave gives -1.
TEST(ParsePitchTest, ReadsNamesAndRejectsOthers) {
  const struct {
    const char* text;
    int midi;
  } cases[] = {{"A4", 69}, {"C4", 60}, {"C#3", 49}, {"Bb2", 46}, {"E1", 28},  {"G8", 115},
               {"H4", -1}, {"A", -1},  {"a4", -1},  {"C#", -1},  {"A44", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(ParsePitch(c.text), c.midi) << c.text;
}

// One family and one clip; each case swaps one piece for a broken one.
std::string Document(const std::string& family_extra, const std::string& clip_body) {
  // family_extra is spliced in behind the scale, inside the family object, so it must be empty or
  // begin with a comma. A key repeated there replaces the earlier one, which is how a case
  // overrides bpm. clip_body fills the clips array and may hold no object, one or several.
  return R"({"families": [{"name": "day", "bpm": 100, "key": "A minor", "scale": ["A","B","C","D","E","F","G"])" +
         family_extra + R"(}], "levels": {"rms_dbfs": {"beats": -20, "melody": -20}}, "clips": [)" + clip_body + "]}";
}

// Runs parsing and validation together, so a case need not say which of the two rejects it. A
// document that loads gives an empty string, which matches no expected text and so fails its case.
// Exceptions other than ContentError pass through and fail the test.
std::string LoadError(const std::string& text) {
  try {
    Content content;
    ParseContent(text, "bad.json", content);
    ValidateContent(content);
  } catch (const ContentError& error) {
    return error.what();
  }
  return "";
}

TEST(ParseContentTest, AcceptsAWellFormedClip) {
  Content content;
  ParseContent(Document("", R"({"name": "Brown", "family": "day", "role": "beats", "tracks": [{"instrument": "kit",
      "hits": {"kick": "X... .... x... .... | X... .... x... o..."}}]})"),
               "good.json", content);
  ValidateContent(content);
  ASSERT_EQ(content.clips.size(), 1u);
  // At 100 beats per minute a beat lasts 0.6 s, or 28800 frames at 48 kHz, and the 32-step cycle
  // holds eight beats: 8 * 28800 = 230400.
  ASSERT_EQ(content.families[0].cycle_frames, 230400);
  const auto& events = content.clips[0].tracks[0].events;
  // Spaces and the bar line take up no step and dots are rests, so the marks fall on steps 0, 8,
  // 16, 24 and 28. The last is the soft "o", with velocity 0.5.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1].step, 8);
  EXPECT_EQ(events[4].step, 28);
  EXPECT_DOUBLE_EQ(events[4].velocity, 0.5);
}

TEST(ParseContentTest, MalformedEntriesNameTheFileAndEntry) {
  // The two prefixes are valid on their own, so the error comes from the tracks added behind them.
  const std::string beats = R"("name": "Brown", "family": "day", "role": "beats", )";
  const std::string lead = R"("name": "blue1", "family": "day", "role": "melody", )";
  // Each case should break one rule, or be clear about which error wins. "X..?" is also too short
  // for the grid, yet the unknown mark must be the error reported. In the duplicate case the body
  // closes the first clip and opens a second with the same name.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"{\"clips\": [", "bad.json: not valid JSON"},
      {"[1, 2]", "bad.json: the top level must be an object"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "kazoo", "events": []}]})"),
       "bad.json: clip 'blue1' track 0: unknown instrument 'kazoo'"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "lead", "events": [[0, 2, "A4"], [2, 2, "H4"]]}]})"),
       "bad.json: clip 'blue1' track 0 event 1: 'H4' is not a pitch"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "lead", "events": [[0, 2, "G#4"]]}]})"),
       "bad.json: clip 'blue1' track 0: a note on step 0 lies outside the A minor scale"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "lead", "events": [[32, 2, "A4"]]}]})"),
       "outside the grid of 32 steps"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "lead", "events": [[0, 2, "A4", 0]]}]})"),
       "bad.json: clip 'blue1' track 0 event 0: velocity must be in (0, 1]"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "lead", "events": [[0, "A4"]]}]})"),
       "event 0: an event is [step, length, pitch or sound, velocity?, vowel?]"},
      {Document("", "{" + beats + R"("tracks": [{"instrument": "kit", "hits": {"kick": "X... ...."}}]})"),
       "bad.json: clip 'Brown' track 0 lane 'kick': has 8 steps but the grid has 32"},
      {Document("", "{" + beats + R"("tracks": [{"instrument": "kit", "hits": {"kick": "X..?"}}]})"),
       "lane 'kick': unknown step mark '?'"},
      {Document("", "{" + beats + R"("tracks": [{"instrument": "kit", "events": [[0, 1, "cowbell"]]}]})"),
       "bad.json: clip 'Brown' track 0 event 0: unknown hit sound 'cowbell'"},
      {Document("", R"({"name": "Brown", "family": "dusk", "role": "beats", "tracks": [{"instrument": "kit"}]})"),
       "bad.json: clip 'Brown': unknown family 'dusk'"},
      {Document("", R"({"name": "Brown", "family": "day", "role": "solo", "tracks": [{"instrument": "kit"}]})"),
       "bad.json: clip 'Brown': role 'solo' has no level"},
      {Document("", "{" + beats + R"("tracks": []})"), "bad.json: clip 'Brown': needs at least one track"},
      {Document("", "{" + beats + R"("tracks": [{"instrument": "kit"}]}, {)" + beats +
                        R"("tracks": [{"instrument": "kit"}]})"),
       "bad.json: clip 'Brown': is defined twice"},
      {Document(R"(, "cycle_frames": 230000)", ""),
       "bad.json: family 0 'day': 'cycle_frames' says 230000 but the tempo gives 230400"},
      {Document(R"(, "bpm": "fast")", ""), "bad.json: family 0 'day': 'bpm' must be a number"},
      {Document("", R"({"family": "day"})"), "bad.json: clip 0: missing 'name'"},
      {Document("", "{" + lead + R"("tracks": [{"instrument": "lead", "pna": 0.5}]})"),
       "bad.json: clip 'blue1' track 0: unknown field 'pna'"},
      {Document(R"(, "echo": {"step": 3})", ""), "bad.json: family 0 'day' echo: unknown field 'step'"},
  };
  for (const auto& c : cases) {
    const std::string error = LoadError(c.text);
    // A substring search, so a case may leave out the file name or the start of the message.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

TEST(MusicgenProgramTest, MalformedPatternFileFailsWithItsNameAndEntry) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("musicgen_bad_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The content is split over two files and only the pitch in patterns.json is broken, so the
  // error has to name that file and not families.json.
  std::ofstream(folder / "families.json") << R"({"families": [{"name": "day", "bpm": 100}],
      "levels": {"rms_dbfs": {"melody": -20}}})";
  std::ofstream(folder / "patterns.json") << R"({"clips": [{"name": "blue1", "family": "day", "role": "melody",
      "tracks": [{"instrument": "lead", "events": [[0, 2, "Q9"]]}]}]})";
  // popen captures standard output only, so standard error is merged into it to catch the message
  // wherever it is printed.
  const std::string command =
      std::string(MUSICGEN_EXE) + " --content " + folder.string() + " --out " + (folder / "out").string() + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  // Longer lines arrive in pieces of up to 255 characters and are joined again in output. Reading
  // to the end before pclose lets the program finish writing.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // This is a wait status, not the plain exit code, so it is only compared with zero. A crash
  // would be non-zero too, which is why the message is checked as well.
  const int status = ::pclose(pipe);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("patterns.json: clip 'blue1' track 0 event 0: 'Q9' is not a pitch"), std::string::npos)
      << output;
  // The bad entry must stop the run before its clip is written.
  EXPECT_FALSE(fs::exists(folder / "out" / "blue1.wav"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace musicgen
