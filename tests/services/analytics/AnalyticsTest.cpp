// Analytics and attribution lines: what is written, in order, and a file that cannot be written.
#include "services/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"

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

TEST(AnalyticsTest, EventsAndRevenueAreLinesInTheOrderGiven) {
  engine::Engine engine;
  testutil::TempDir dir;
  std::vector<std::string> recorded;
  // A fixed clock makes the time in each line predictable; the half second shows that fractions
  // are kept.
  services::Analytics analytics(dir / "analytics.jsonl", [] { return 1767225600.5; },
                                [&](std::string_view type, const nlohmann::json& f) { recorded.push_back(std::string(type) + ":" + f.value("kind", "")); });
  analytics.LogEvent("ad_impression", {{"ad_platform", "mediation"}, {"ad_source", "MixStage House"}, {"value", 0.0015}, {"currency", "USD"}});
  analytics.TrackEvent("af_inters_displayed");
  analytics.TrackAdRevenue({"MixStage House", "mediation", 0.0015, "USD", {{"placement", "click_theme"}, {"value", "0.0015"}}});
  const auto lines = Lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(), "{\"t\":1767225600.5,\"service\":\"analytics\",\"kind\":\"event\",\"name\":\"ad_impression\","
                             "\"params\":{\"ad_platform\":\"mediation\",\"ad_source\":\"MixStage House\",\"value\":0.0015,\"currency\":\"USD\"}}");
  EXPECT_EQ(lines[1]["service"], "attribution");
  EXPECT_EQ(lines[1]["name"], "af_inters_displayed");
  EXPECT_EQ(lines[2]["kind"], "ad_revenue");
  EXPECT_EQ(lines[2]["revenue"], 0.0015);
  // The parameter given as text stays in quotes, unlike the numeric revenue above.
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

}  // namespace
