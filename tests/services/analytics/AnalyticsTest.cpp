// Analytics and attribution lines: what is written, in order, a file that cannot be written, one
// left with half a line, one that grows past its size, and one that is not a file of the folder.
#include "services/analytics/Analytics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"
#include "support/FullDisk.h"

namespace {

// Writes events through the analytics service into a temporary file, then reads the file back one
// JSON document per line and compares it with what was sent. A callback given to the service
// counts or lists the same events, which shows that recording does not depend on the file. The
// ordered JSON type keeps keys as they were written, so a whole line can be compared as text.
std::vector<nlohmann::ordered_json> Lines(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the events of a file, in order; a line that is not a whole event fails the test.
std::vector<std::string> Names(const std::filesystem::path& file) {
  std::vector<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not a whole line: " << line;
    names.push_back(j.is_discarded() ? "?" : j.value("name", "?"));
  }
  return names;
}

TEST(AnalyticsTest, EventsAndRevenueAreLinesInTheOrderGiven) {
  engine::Engine engine;
  testutil::TempDir dir;
  std::vector<std::string> recorded;
  services::Analytics analytics(
      dir / "analytics.jsonl", [] { return 1767225600.5; },
      [&](std::string_view type, const nlohmann::json& f) {
        recorded.push_back(std::string(type) + ":" + f.value("kind", ""));
      });
  analytics.LogEvent(
      "ad_impression",
      {{"ad_platform", "mediation"}, {"ad_source", "MixStage House"}, {"value", 0.0015}, {"currency", "USD"}});
  analytics.TrackEvent("af_inters_displayed");
  analytics.TrackAdRevenue(
      {"MixStage House", "mediation", 0.0015, "USD", {{"placement", "click_theme"}, {"value", "0.0015"}}});
  const auto lines = Lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(),
            "{\"t\":1767225600.5,\"service\":\"analytics\",\"kind\":\"event\",\"name\":\"ad_impression\","
            "\"params\":{\"ad_platform\":\"mediation\",\"ad_source\":\"MixStage "
            "House\",\"value\":0.0015,\"currency\":\"USD\"}}");
  EXPECT_EQ(lines[1]["service"], "attribution");
  EXPECT_EQ(lines[1]["name"], "af_inters_displayed");
  EXPECT_EQ(lines[2]["kind"], "ad_revenue");
  EXPECT_EQ(lines[2]["revenue"], 0.0015);
  EXPECT_EQ(lines[2]["params"].dump(), "{\"placement\":\"click_theme\",\"value\":\"0.0015\"}");
  EXPECT_EQ(recorded.size(), 3u);
}

TEST(AnalyticsTest, AFileThatCannotBeWrittenWarnsOnceAndLosesOnlyTheEvents) {
  engine::Engine engine;
  testutil::TempDir dir;
  engine::LogCapture log;
  int recorded = 0;
  // No clock is passed; this test looks at warnings and line counts, not at times.
  services::Analytics analytics(dir / "missing-folder" / "analytics.jsonl", nullptr,
                                [&](std::string_view, const nlohmann::json&) { ++recorded; });
  for (int i = 0; i < 3; ++i) analytics.LogEvent("banner_ad", {{"placement", "banner_loaded"}});
  // Three failed writes give one warning, so a lasting fault does not flood the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, "Analytics: cannot write"));
  EXPECT_EQ(recorded, 3);  // the trace still hears of every event
  // Once the folder exists, writing resumes.
  std::filesystem::create_directory(dir / "missing-folder");
  analytics.LogEvent("banner_ad");
  // One line, not four: the events that failed earlier are lost and are not written later.
  EXPECT_EQ(Lines(dir / "missing-folder" / "analytics.jsonl").size(), 1u);
}

// A line cut short (the disk filled, or the program was killed mid-write) never has the next event
// glued to it: a half line left by an earlier run is taken back on opening, one cut short now at once.
TEST(AnalyticsTest, TheFileHoldsWholeLinesOnly) {
  engine::Engine engine;
  testutil::TempDir dir;
  const auto file = dir / "analytics.jsonl";
  std::ofstream(file) << R"({"t":1,"service":"analytics","kind":"event","name":"earlier","params":{}})"
                         "\n"
                      << R"({"t":2,"service":"analytics","kind":"event","na)";
  engine::LogCapture log;
  {
    services::Analytics analytics(file, nullptr, nullptr);
    analytics.LogEvent("first");
    // The disk fills in the middle of the next line.
    {
      testing_support::FileSizeLimit full(std::filesystem::file_size(file) + 30);
      analytics.LogEvent("lost", {{"placement", std::string(100, 'x')}});
      analytics.LogEvent("lost too");
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    analytics.LogEvent("after");
  }
  EXPECT_EQ(Names(file), (std::vector<std::string>{"earlier", "first", "after"}));
  // A file of one unfinished line is emptied.
  std::ofstream(file, std::ios::trunc) << R"({"t":2,"serv)";
  services::Analytics(file, nullptr, nullptr).LogEvent("only");
  EXPECT_EQ(Names(file), (std::vector<std::string>{"only"}));
}

TEST(AnalyticsTest, AFullFileIsSetAsideAndANewOneStarts) {
  engine::Engine engine;
  testutil::TempDir dir;
  const auto file = dir / "analytics.jsonl";
  std::ofstream(dir / "analytics.jsonl.1") << "{}\n";  // an older file set aside is replaced
  std::vector<std::string> written;
  {
    services::Analytics analytics(file, nullptr, nullptr, 1000);
    for (int i = 0; i < 40; ++i) {
      written.push_back("event_" + std::to_string(i));
      analytics.LogEvent(written.back());
      ASSERT_LE(std::filesystem::file_size(file), 1000u);
    }
  }
  std::vector<std::string> kept = Names(dir / "analytics.jsonl.1");
  const std::vector<std::string> current = Names(file);
  kept.insert(kept.end(), current.begin(), current.end());
  ASSERT_LE(kept.size(), written.size());
  ASSERT_FALSE(current.empty());
  // The newest events, in order, with nothing lost between the two files.
  EXPECT_EQ(kept, std::vector<std::string>(written.end() - long(kept.size()), written.end()));
  EXPECT_GT(std::filesystem::file_size(dir / "analytics.jsonl.1"), 500u);
}

TEST(AnalyticsTest, AFileThatIsNoPlainFileOfItsFolderIsNeverWritten) {
  engine::Engine engine;
  testutil::TempDir data, elsewhere;
  std::ofstream(elsewhere / "target") << "keep\n";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a link out of the folder",
       [&](const std::filesystem::path& f) { std::filesystem::create_symlink(elsewhere / "target", f); },
       "leads outside"},
      {"a dangling link out of the folder",
       [&](const std::filesystem::path& f) { std::filesystem::create_symlink(elsewhere / "made-by-us", f); },
       "leads outside"},
      {"a FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = data / "analytics.jsonl";
    std::filesystem::remove(file);
    c.make(file);
    engine::LogCapture log;
    int recorded = 0;
    services::Analytics analytics(file, nullptr, [&](std::string_view, const nlohmann::json&) { ++recorded; });
    analytics.LogEvent("banner_ad");
    analytics.LogEvent("banner_ad");
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, c.reason));
  }
  EXPECT_EQ(ReadAll(elsewhere / "target"), "keep\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "made-by-us"));
}

}  // namespace
