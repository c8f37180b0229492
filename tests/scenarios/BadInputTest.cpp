// Hostile input to the whole program: bad scripts, broken content, damaged or unreachable saves, bad
// command lines and outputs aimed at the data folder. Each gets one clear line naming what is wrong and
// the exit status the README gives, and the player's stored records are left as they were.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <regex>

#include "ScenarioHarness.h"
#include "engine/audio/OggVorbis.h"
#include "musicgen/Ogg.h"
#include "support/ContentCopy.h"

namespace scenario {
namespace {

// The stored records of a played game, as the program stores them (Base64 of the record's JSON):
// music off and two sounds of the first theme unlocked; the first level.
constexpr const char* kPlayedLevelRecord = "eyJjdXJyZW50TGV2ZWwiOjEsImhpZ2hlc3RMZXZlbCI6MH0=";
constexpr const char* kPlayedUserRecord =
    "eyJJc05vQWQiOnRydWUsIlN0YXJ0VGltZVN0cmluZyI6IjEvMS8yMDI2IDEyOjAwOjAwIEFNIiwiSXNWaWJyYXRpb25PbiI6dHJ1ZSwiSXNNdXNp"
    "Y09uIjpmYWxzZSwiSXNTb3VuZE9uIjp0cnVlLCJVbmxvY2tlZFRodW1iU291bmRMaXN0IjpbeyJUaGVtZSI6MSwiVW5sb2NrZWRTb3VuZCI6WzMs"
    "NF19XX0=";

void Sql(const fs::path& store, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The player's stored records in a data folder, by relative path with their bytes: the preference
// store and the save files. (SQLite's journal files come and go with any reader; other subsystems'
// files, such as the reminder schedule, are not records.)
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (fs::is_regular_file(folder / "prefs.sqlite")) files["prefs.sqlite"] = ReadFile(folder / "prefs.sqlite");
  std::error_code ec;
  for (auto& entry : fs::recursive_directory_iterator(folder / "Save", ec))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return files;
}

// The names of files that differ, appeared or went; "" when none did.
std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string changed;
  for (auto& [name, bytes] : before)
    if (!after.contains(name) || after.at(name) != bytes) changed += name + " ";
  for (auto& [name, bytes] : after)
    if (!before.contains(name)) changed += name + " (new) ";
  return changed;
}

// A WAV image of silent stereo 16-bit frames at `rate`, as the content has them.
std::string Wav(uint32_t rate, uint32_t frames) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const uint32_t data = frames * 4;
  return "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(rate) + u32(rate * 4) + u16(4) +
         u16(16) + "data" + u32(data) + std::string(data, '\0');
}

// An Ogg Vorbis image of `frames` quiet stereo frames at `rate`, as the music generator writes them.
std::string Ogg(int rate, size_t frames) {
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 200 - 100);
  const std::vector<uint8_t> image = musicgen::EncodeOggVorbis(samples, rate, 2, 0.4f, 7);
  return std::string(image.begin(), image.end());
}

// The last page of an Ogg image: where it starts.
size_t LastPage(const std::string& ogg) { return ogg.rfind("OggS"); }

// An Ogg image whose last page states `frames` frames in all (its checksum made to match).
std::string Claiming(std::string ogg, uint64_t frames) {
  const size_t page = LastPage(ogg);
  for (int i = 0; i < 8; ++i) ogg[page + 6 + i] = char(frames >> (8 * i));
  const auto* bytes = reinterpret_cast<const uint8_t*>(ogg.data()) + page;
  const uint32_t crc = engine::OggPageChecksum({bytes, ogg.size() - page});
  for (int i = 0; i < 4; ++i) ogg[page + 22 + i] = char(crc >> (8 * i));
  return ogg;
}

// A PNG's bytes with the header claiming another size.
std::string Resized(std::string png, uint32_t side) {
  for (int at : {16, 20})
    for (int i = 0; i < 4; ++i) png[at + i] = char(side >> (24 - 8 * i));
  return png;
}

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class BadInputTest : public ScenarioTest {
 protected:
  void SetUp() override {
    // The data folder of a played game, its store as the program makes it.
    seed_ = work_ / "seed";
    fs::create_directories(seed_);
    Sql(seed_ / "prefs.sqlite", std::string("PRAGMA journal_mode=WAL;"
                                            "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
                                            "INSERT INTO prefs VALUES ('UserData', 2, '") +
                                    kPlayedUserRecord + "'), ('LevelData', 2, '" + kPlayedLevelRecord + "');");
  }

  // Writes a script of its own and returns its quoted path.
  std::string Script(const std::string& text) {
    fs::path file = work_ / ("script" + std::to_string(++scripts_) + ".json");
    std::ofstream(file, std::ios::binary) << text;
    return Quote(file);
  }

  // A fresh copy of the played game's data folder.
  fs::path Data() {
    fs::path data = work_ / "data";
    fs::remove_all(data);
    fs::copy(seed_, data, fs::copy_options::recursive);
    return data;
  }

  // Runs the program with `args` (stderr kept), reading the trace back from `trace` when given.
  Outcome Run(const std::string& args, const fs::path& trace = {}, const std::string& wrapper = "") {
    const fs::path errors = work_ / "stderr.txt";
    if (!trace.empty()) fs::remove(trace);
    const std::string command = wrapper + "'" + MIXSTAGE_BIN + "' " + args + " > /dev/null 2> " + Quote(errors);
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = ReadFile(errors);
    if (trace.empty()) return run;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);) run.lines.push_back(Json::parse(line, nullptr, false));
    return run;
  }

  // `mixstage sim` on the data folder with the default trace; the stage opens at once (Theme1) unless
  // `extra` names a theme, so the content is read before the script runs.
  std::string Sim(const std::string& script, const fs::path& data, const std::string& extra = "") {
    const std::string theme = extra.find("Stage.Theme") == std::string::npos ? "--set Stage.Theme=Theme1 " : "";
    return "sim --script " + script + " --trace " + Quote(Trace()) + " --data-dir " + Quote(data) +
           " --device-id bad-input " + theme + extra;
  }
  fs::path Trace() const { return work_ / "trace.jsonl"; }

  // A copy of the built content made of hard links to its files, except `relative`, which holds `bytes`,
  // and `without`, which is left out.
  fs::path ContentWith(const std::string& relative, const std::string& bytes, const std::string& without = "") {
    const fs::path built = MIXSTAGE_CONTENT, copy = work_ / "content";
    fs::remove_all(copy);
    fs::create_directories(copy);  // the walk may meet a file of the top folder before any folder
    for (auto& entry : fs::recursive_directory_iterator(built)) {
      const fs::path rel = fs::relative(entry.path(), built);
      if (entry.is_directory()) fs::create_directories(copy / rel);
      else if (rel != relative && rel != without) testing_support::LinkFile(entry.path(), copy / rel);
    }
    std::ofstream(copy / relative, std::ios::binary) << bytes;
    return copy;
  }

  // The prefix that runs a command in a mount namespace of its own, where `setup` (shell commands,
  // $DATA naming the data folder) may mount over the data folder; what the command left there is
  // copied to `after`. "" when this machine allows no such namespace.
  std::string Confined(const fs::path& data, const std::string& setup, const fs::path& after) {
    const std::string base = geteuid() == 0 ? "unshare -m" : "unshare -r -m";
    if (std::system((base + " true > /dev/null 2>&1").c_str()) != 0) return "";
    const fs::path script = work_ / "confine.sh";
    std::ofstream(script) << "DATA=" << Quote(data) << "\n"
                          << setup << " || exit 99\n"
                          << "\"$@\"; status=$?\nmkdir -p " << Quote(after) << " && cp -r \"$DATA\"/. " << Quote(after)
                          << "\nexit $status\n";
    return base + " sh " + Quote(script) + " ";
  }

  fs::path seed_;
  int scripts_ = 0;
};

TEST_F(BadInputTest, ABadScriptIsOneLineNamingTheStepAndExitTwo) {
  struct Case {
    const char* name;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"a number past any double", R"([{"wait": 1e400}])", "number overflow parsing '1e400'"},
      {"a step nested 300000 deep", R"([{"wait": )" + Nested(300000) + "}]", "nested deeper than 64 levels"},
      {"not JSON", "[{\"wait\": 1}", "is not valid JSON"},
      {"an unknown step", R"([{"fly": true}])", R"(step 0 {"fly":true}: unknown step "fly")"},
      {"a step of a megabyte", R"([{")" + std::string(1 << 20, 'x') + R"(": 1}])", "...: unknown step \"xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = Data();
    const auto before = Files(data);
    Outcome r = Run(Sim(Script(c.script), data));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors.substr(0, 400);
    EXPECT_LT(r.errors.size(), 600u) << "error lines quote input only in part";
    EXPECT_EQ(Changes(before, Files(data)), "");
  }
}

TEST_F(BadInputTest, BrokenContentStopsTheStartWithTheFileNamedAndExitOne) {
  const fs::path built = MIXSTAGE_CONTENT;
  const std::string home = ReadFile(built / "scenes/Home.json");
  const std::string brown = ReadFile(built / "audio/Brown.ogg");
  std::string torn_end = brown, torn_middle = brown;
  torn_end[torn_end.size() - 3] ^= 0x20;
  torn_middle[torn_middle.size() / 2] ^= 0x20;
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    std::string message;
    std::string without = "";  // a file left out of the content
  };
  const Case cases[] = {
      {"a size past any float", "scenes/Home.json",
       std::regex_replace(home, std::regex(R"("size_delta": \[0, 0\])"), R"("size_delta": [1e39, 0])",
                          std::regex_constants::format_first_only),
       "/RectTransform/size_delta: expected [x, y], got [1e+39,0]"},
      {"a scene nested a million deep", "scenes/Home.json", R"({"nodes": )" + Nested(1000000) + "}",
       "scenes/Home.json: not valid JSON: nested deeper than 64 levels"},
      {"a catalogue nested a million deep", "catalogue.json", R"({"Thumbs": )" + Nested(1000000) + "}",
       "catalogue.json: not valid JSON: nested deeper than 64 levels"},
      {"a skeleton nested a million deep", "skeletons/Theme1/brown.json", R"({"bones": )" + Nested(1000000) + "}",
       "skeletons/Theme1/brown.json"},
      {"a picture claiming 60000 pixels a side", "art/Theme1/bg.png",
       Resized(ReadFile(built / "art/Theme1/bg.png"), 60000),
       "BG picture 'art/Theme1/bg.png': claims 60000 x 60000 pixels (sides run from 1 to 8192)"},
      {"an empty picture", "art/Theme1/bg.png", "", "BG picture 'art/Theme1/bg.png': the file is empty"},
      {"a picture cut inside its header", "art/Theme1/bg.png", ReadFile(built / "art/Theme1/bg.png").substr(0, 20),
       "BG picture 'art/Theme1/bg.png': cut short: 20 bytes, less than a PNG's header (24)"},
      {"a stage picture that is no PNG", "art/Theme2/table.png", "GIF89a and the rest",
       "stage picture 'art/Theme2/table.png': not a PNG file"},
      {"a clip cut short", "audio/Brown.ogg", brown.substr(0, brown.size() / 2),
       "audio/Brown.ogg: does not end with the stream's last page"},
      {"a clip whose last page is damaged", "audio/Brown.ogg", torn_end, "audio/Brown.ogg: is damaged: page"},
      {"a clip spoilt in the middle", "audio/Brown.ogg", torn_middle, "audio/Brown.ogg: is damaged: page"},
      {"a clip claiming an hour", "audio/Brown.ogg", Claiming(brown, uint64_t(3600) * 48000),
       "audio/Brown.ogg: states 172800000 frames, more than the 28800000 a clip may last"},
      {"an empty clip", "audio/Brown.ogg", Ogg(48000, 0), "audio/Brown.ogg: holds no samples"},
      {"a clip at another rate", "audio/Brown.ogg", Ogg(44100, 1000), "audio/Brown.ogg: 44100 Hz instead of 48000"},
      {"a clip that is no Ogg", "audio/Brown.ogg", "ID3 not a stream at all", "audio/Brown.ogg: not an Ogg stream"},
      {"a clip file of 40 megabytes", "audio/Brown.ogg", brown + std::string(40 << 20, '\0'), "audio/Brown.ogg: "},
      // A WAV stands in for a missing Ogg clip, and is checked as strictly.
      {"a truncated WAV clip", "audio/Brown.wav", Wav(48000, 1000).substr(0, 100),
       "audio/Brown.wav: the 'data' chunk runs past the end", "audio/Brown.ogg"},
      {"an empty WAV clip", "audio/Brown.wav", Wav(48000, 0), "audio/Brown.wav: holds no samples", "audio/Brown.ogg"},
      {"a WAV clip at another rate", "audio/Brown.wav", Wav(44100, 1000), "audio/Brown.wav: 44100 Hz instead of 48000",
       "audio/Brown.ogg"},
      {"a WAV clip that is no WAV", "audio/Brown.wav", "ID3 not a wave at all", "audio/Brown.wav: not a RIFF/WAVE file",
       "audio/Brown.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path content = ContentWith(c.file, c.bytes, c.without);
    const fs::path data = Data();
    const auto before = Files(data);
    Outcome r = Run(Sim(Script(R"([{"wait": 0.1}])"), data, "--set Content.Folder=" + Quote(content)));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors.substr(0, 600);
    EXPECT_LT(r.errors.size(), 2000u);
    EXPECT_EQ(Changes(before, Files(data)), "");
  }
}

// Content that is no plain file of its folder stops the start at once with its name: a FIFO (a hung
// network disk) would hold the read, and the quit after it, for good; a link leads anywhere.
TEST_F(BadInputTest, ContentThatIsNoPlainFileOfItsFolderStopsTheStartAtOnce) {
  const fs::path built = MIXSTAGE_CONTENT;
  struct Case {
    const char* name;
    std::string file;
    bool fifo;  // else a link to the built file, outside the content folder
    std::string message;
  };
  const Case cases[] = {
      {"a clip that is a FIFO", "audio/Brown.wav", true, "audio/Brown.wav: is not a regular file or a folder (a FIFO)"},
      {"a scene that is a FIFO", "scenes/Home.json", true,
       "scenes/Home.json: is not a regular file or a folder (a FIFO)"},
      {"a picture that is a FIFO", "art/Theme1/bg.png", true,
       "art/Theme1/bg.png: is not a regular file or a folder (a FIFO)"},
      {"a clip linked from outside", "audio/Brown.wav", false, "audio/Brown.wav: leads outside"},
      {"a skeleton linked from outside", "skeletons/Theme1/brown.json", false,
       "skeletons/Theme1/brown.json: leads outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path content = ContentWith(c.file, "");
    fs::remove(content / c.file);
    if (c.fifo) ASSERT_EQ(mkfifo((content / c.file).c_str(), 0644), 0);
    else fs::create_symlink(built / c.file, content / c.file);
    const fs::path data = Data();
    const auto before = Files(data);
    // The stage at once (the content read before anything runs), and the whole start (read while
    // the loading scene shows).
    const std::string folder = "--set Content.Folder=" + Quote(content);
    for (const std::string& args : {Sim(Script(R"([{"wait": 0.1}])"), data, folder),
                                    "sim --script " + Script(R"([{"wait": 5}])") + " --trace " + Quote(Trace()) +
                                        " --data-dir " + Quote(data) + " " + folder}) {
      SCOPED_TRACE(args);
      Outcome r = Run(args, {}, "timeout 60 ");
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors.substr(0, 600);
    }
    EXPECT_EQ(Changes(before, Files(data)), "");
  }
}

// The problem lines of a run stopped by its content: what follows "the content cannot be used:".
std::string ContentProblems(const std::string& errors) {
  const std::string head = "the content cannot be used:\n";
  const size_t at = errors.find(head);
  return at == std::string::npos ? "" : errors.substr(at + head.size());
}

// A file of a theme the first screen does not show is checked once that screen is up, while the game
// goes on; when it is broken the run stops as a broken start does (exit 1, the same lines as the
// simulator's start, which checks everything before its first frame).
TEST_F(BadInputTest, ABrokenFileOfAThemeNotOpenedStopsTheRunAfterTheFirstScreen) {
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
  };
  // (The clips, and every theme's stage pictures, slot and speaker, are named by the scene files
  // themselves: those are read as the first screen is built.)
  const Case cases[] = {
      {"a sound skeleton nested a million deep", "skeletons/Theme3/pink.json", R"({"bones": )" + Nested(1000000) + "}"},
      {"a sound's picture that is no PNG", "art/Theme5/blue_icon.png", "GIF89a and the rest"},
  };
  struct Way {
    const char* name;
    std::string set;
    const char* first_screen;
  };
  const Way ways[] = {{"the stage at once", "--set Stage.Theme=Theme1 ", "ScreenInGame"},
                      {"the whole start", "--set LoadingControl._loadingDuration=0 ", "ThumbSelectScreen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "--set Content.Folder=" + Quote(ContentWith(c.file, c.bytes));
    const std::string expected = ContentProblems(Run(Sim(Script(R"([{"wait": 0.1}])"), Data(), folder)).errors);
    ASSERT_NE(expected.find(c.file), std::string::npos) << expected;
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      Outcome r = Run(
          "--headless --seconds 30 --trace " + Quote(Trace()) + " --data-dir " + Quote(Data()) + " " + way.set + folder,
          Trace(), "timeout 60 ");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(ContentProblems(r.errors), expected) << r.errors.substr(0, 600);
      bool shown = false;
      for (const Json& view : r.OfType("view"))
        shown |= view.value("name", "") == way.first_screen && view.value("showing", false);
      EXPECT_TRUE(shown) << "the first screen waited for the whole check";
    }
  }
}

TEST_F(BadInputTest, AScriptThatIsNoPlainFileIsRefusedAtOnce) {
  const fs::path fifo = work_ / "script.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  Outcome r = Run(Sim(Quote(fifo), Data()), {}, "timeout 60 ");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("cannot read the script " + fifo.string() + ": is a FIFO, not a regular file"),
            std::string::npos)
      << r.errors;
}

TEST_F(BadInputTest, AStoreThatCannotBeUsedIsSaidAndItsRecordsAreNotTouched) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& data);
    std::string message;
  };
  const Case cases[] = {
      {"a damaged store",
       [](const fs::path& d) { std::ofstream(d / "prefs.sqlite", std::ios::trunc) << std::string(8192, 'x'); },
       "sim: Preference store "},
      {"another program's database",
       [](const fs::path& d) {
         fs::remove(d / "prefs.sqlite");
         Sql(d / "prefs.sqlite", "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');");
       },
       "is not a preference store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = Data();
    c.spoil(data);
    const auto before = Files(data);
    Outcome r = Run(Sim(Script(R"([{"wait": 0.2}, {"quit": true}])"), data), Trace());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("Preferences are kept in memory for this run only"), std::string::npos) << r.errors;
    EXPECT_EQ(Changes(before, Files(data)), "");
  }
}

// The quit save of a run on the played game's records: the user record it wrote.
std::string QuitSave(const Outcome& r) {
  for (const Json& line : r.lines)
    if (line["type"] == "pref" && line["key"] == "UserData") return line["value"];
  return "";
}

TEST_F(BadInputTest, AReadOnlyOrFullDataFolderIsStillReadAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::string setup;  // run in the confined shell; $DATA is the data folder
    std::string message;
  };
  const Case cases[] = {
      {"a read-only folder", "mount --bind \"$DATA\" \"$DATA\" && mount -o remount,bind,ro \"$DATA\"",
       "cannot be written (the file or its folder is read-only)"},
      // The store is copied onto a full disk of its own, and back out afterwards for the comparison.
      {"a full disk",
       "cp -r \"$DATA\" \"$DATA.copy\" && mount -t tmpfs -o size=256k tmpfs \"$DATA\" && cp -r \"$DATA.copy\"/. "
       "\"$DATA\" &&"
       " { dd if=/dev/zero of=\"$DATA/.filler\" bs=4k 2>/dev/null; true; }",
       "cannot be written (the disk is full)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = Data();
    // The confined run sees the mounted folder; a copy of what it left there comes back out.
    const fs::path after = work_ / "after";
    fs::remove_all(after);
    const std::string confined = Confined(data, c.setup, after);
    if (confined.empty())
      GTEST_SKIP() << "this machine allows no mount namespace to make a read-only or full folder in";
    const auto before = Files(data);
    Outcome r = Run(Sim(Script(R"([{"wait": 0.2}, {"quit": true}])"), data), Trace(), confined);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_EQ(QuitSave(r), kPlayedUserRecord) << "the stored records were not loaded";
    auto left = Files(after);
    left.erase(".filler");
    EXPECT_EQ(Changes(before, left), "");
  }
}

// Problems the game plays on through (the services off, plain advertisements, a record created anew)
// are said with their real cause, and never with another's words.
TEST_F(BadInputTest, ProblemsTheRunOutlivesAreSaidWithTheirRealCause) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& data)> prepare;  // the run's extra arguments
    std::string message;                                       // in a logged line
    std::string misleading;                                    // in none
  };
  const Case cases[] = {
      {"services settings that are not JSON",
       [this](const fs::path&) {
         return "--set Content.Folder=" + Quote(ContentWith("services.json", "{\"mediation\": "));
       },
       "services.json: not valid JSON: [json.exception.parse_error", "not valid JSON: not valid JSON"},
      {"a list of advertisements that is not JSON",
       [this](const fs::path&) { return "--set Content.Folder=" + Quote(ContentWith("ads/creatives.json", "{")); },
       "ads/creatives.json: not valid JSON: [json.exception.parse_error", "not valid JSON: not valid JSON"},
      {"a services value on the command line",
       [](const fs::path&) { return std::string("--set Services.remote_config.timeout_seconds=0"); },
       "--set Services.remote_config.timeout_seconds: must be a number from 0.1 to 120",
       "services.json: remote_config"},
      {"a user record of binary data",
       [](const fs::path& data) {
         Sql(data / "prefs.sqlite", "UPDATE prefs SET value = X'00657945' WHERE key = 'UserData';");
         return std::string();
       },
       "Saved record UserData cannot be read (the stored value is binary data (an SQLite BLOB), not text)", "is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = Data();
    const std::string extra = c.prepare(data);
    Outcome r = Run(Sim(Script(R"([{"wait": 0.2}, {"quit": true}])"), data, extra), Trace());
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string said;
    for (const Json& line : r.lines)
      if (line["type"] == "log" && line["level"] != "info") said += line["text"].get<std::string>() + "\n";
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(said.find(c.misleading), std::string::npos) << said;
  }
}

TEST_F(BadInputTest, AStoreLockedByAnotherProcessStallsNothingAndSaysWhatWasNotStored) {
  const fs::path data = Data();
  const auto before = Files(data);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  Outcome r = Run(Sim(Script(R"([{"pause": true}, {"pause": false}, {"wait": 5}, {"quit": true}])"), data), Trace());
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.errors.find("changes could not be stored before closing"), std::string::npos) << r.errors;
  EXPECT_EQ(QuitSave(r), kPlayedUserRecord);
  EXPECT_EQ(Changes(before, Files(data)), "");
}

TEST_F(BadInputTest, ARecordOfTheWrongTypeIsKeptAsideAsStored) {
  const fs::path data = Data();
  Sql(data / "prefs.sqlite", "UPDATE prefs SET kind = 0, value = 7 WHERE key = 'UserData';");
  Outcome r = Run(Sim(Script(R"([{"wait": 0.2}, {"quit": true}])"), data), Trace());
  EXPECT_EQ(r.status, 0);
  bool said = false;
  for (const Json& line : r.lines)
    said |= line["type"] == "log" &&
            line["text"].get<std::string>().find("kept unchanged as UserData.damaged") != std::string::npos;
  EXPECT_TRUE(said);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* read = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = 'UserData.damaged';", -1, &read, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(read, 0), 0);
  EXPECT_EQ(sqlite3_column_int(read, 1), 7);
  sqlite3_finalize(read);
  sqlite3_close(db);
}

TEST_F(BadInputTest, ARefusedSettingIsAnErrorBeforeAnythingRuns) {
  struct Case {
    const char* setting;
    const char* message;
  };
  const Case cases[] = {
      {"Foo.bar=1", "--set Foo.bar: no such setting (no class is named Foo"},
      {"Content.Foldr=/tmp", "--set Content.Foldr: no such setting"},
      {"DataManager.SaveType=7", "--set DataManager.SaveType: save type 7 is neither 0 (Preferences) nor 1 (File)"},
      {"DataManager.SaveTyp=File", "--set DataManager.SaveTyp: no such field"},
      {"Stage.Theme=Theme9", "--set Stage.Theme: \"Theme9\" is not a theme"},
      {"Render.driver=vulkan", "--set Render.driver: \"vulkan\" is not auto, accelerated or software"},
      {"Render.texture_budget_mb=24MB",
       "--set Render.texture_budget_mb: \"24MB\" is not a whole number of megabytes (0 to 65536)"},
      {"Theme=Theme1", "--set Theme: not a setting"},
      {"Services.mediation.sdk_kye=x",
       "--set Services.mediation.sdk_kye: no such setting (services.json has no field mediation.sdk_kye)"},
      {"Services.remote_config.=x", "--set Services.remote_config.: no such setting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const fs::path data = Data();
    const auto before = Files(data);
    for (const std::string& command : {Sim(Script("[]"), data, std::string("--set ") + c.setting),
                                       "--headless --seconds 1 --data-dir " + Quote(data) + " --set " + c.setting}) {
      Outcome r = Run(command);
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
    EXPECT_EQ(Changes(before, Files(data)), "");
  }
}

TEST_F(BadInputTest, OutputsAreNeverWrittenIntoTheDataFolder) {
  const fs::path data = Data();
  fs::create_symlink(data, work_ / "link-to-data");
  const auto before = Files(data);
  const std::string script = Script(R"([{"wait": 0.1}])");
  auto sim = [&](const std::string& outputs) {
    return "sim --script " + script + " --data-dir " + Quote(data) + " " + outputs;
  };
  struct Case {
    std::string command;
    const char* message;
  };
  const Case cases[] = {
      {sim("--trace " + Quote(data / "prefs.sqlite")), "--trace"},
      {sim("--trace " + Quote(work_ / "link-to-data/Save/UserData.txt")), "--trace"},
      {sim("--trace " + Quote(work_ / "t.jsonl") + " --wav " + Quote(data / "prefs.sqlite")), "--wav"},
      {sim("--trace " + Quote(work_ / "t.jsonl") + " --shots " + Quote(data)), "--shots"},
      {"--headless --seconds 1 --data-dir " + Quote(data) + " --snapshot " + Quote(data / "prefs.sqlite"),
       "--snapshot"},
      {"--headless --seconds 1 --data-dir " + Quote(data) + " --trace " + Quote(work_ / "link-to-data/prefs.sqlite"),
       "--trace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Outcome r = Run(c.command);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(std::string(c.message) + " "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("is inside the data folder"), std::string::npos) << r.errors;
  }
  EXPECT_EQ(Changes(before, Files(data)), "");
}

}  // namespace
}  // namespace scenario
