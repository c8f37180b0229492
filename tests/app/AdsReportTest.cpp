// `mixstage ads-report` on analytics files written for the case: sessions (one killed, so without
// its end), a set-aside older file, damaged lines, full-screen advertisements that were shown, that
// failed to show and that were still up at the end, and what the figures and the page say of them.
#include "app/AdsReport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/Commands.h"
#include "engine/platform/TempDir.h"

namespace {

using nlohmann::json;

// Writes small analytics files into a temporary folder and checks the figures, the text table, the
// HTML page and the command's exit status made from them. The helpers build one JSON line each,
// the fixture writes them to files, and its Build step reads the folder back into a report. Most
// expectations rest on one pair of sessions whose times and amounts are chosen so that each sum
// can be redone by hand. Times in the helpers are offsets added to this base.
constexpr double kStart = 1767225600;

// An "ad_network" line at `t` seconds into the day, with the fields given.
std::string Net(double t, const std::string& kind, json fields = json::object()) {
  // The given fields are merged over the three fixed ones, so a field named "t", "service" or
  // "kind" would replace the one set here.
  json line = {{"t", kStart + t}, {"service", "ad_network"}, {"kind", kind}};
  line.update(fields);
  return line.dump();
}
json Of(const char* network, const char* format, json more = json::object()) {
  json f = {{"network", network}, {"format", format}, {"unit", "u"}};
  f.update(more);
  return f;
}

// A new fixture, and with it a new folder, is made for each test, so files written by one are not
// there for the next.
class AdsReportTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::vector<std::string>& lines) {
    // Opened in binary so that a line ends in a single "\n" on each platform; writing a name again
    // replaces the file.
    std::ofstream out(dir.path() / name, std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
  }
  // Reads what the test has written so far, so the files must be in place before the call; an
  // error text fails the test but the report is still returned.
  mixstage::AdsReport Build() {
    std::string error;
    mixstage::AdsReport r = mixstage::BuildAdsReport(mixstage::AnalyticsFiles(dir.path()), error);
    EXPECT_EQ(error, "");
    return r;
  }
  // Two sessions: the older file holds the first (100 s, ended), the current one the second (from 200
  // s, killed at 320 s, an interstitial still up).
  void WriteTwoSessions() {
    // The order of these lines matters: the text that is not JSON is the 15th, and the
    // damaged-lines test expects that number. Moving or adding a line before it changes the
    // expected message.
    Write("analytics.jsonl.1",
          {Net(0, "session_start"), Net(1, "load", Of("mediation", "interstitial")),
           Net(2, "loaded", Of("mediation", "interstitial")), Net(2, "load", Of("mediation", "banner")),
           Net(3, "failed", Of("mediation", "banner", {{"code", 204}})), Net(5, "loaded", Of("mediation", "banner")),
           Net(6, "impression", Of("mediation", "banner")),
           Net(6, "paid", Of("mediation", "banner", {{"value_micros", 400}})),
           // shown at 30, on screen until 40
           Net(30, "show", Of("mediation", "interstitial", {{"placement", "break_ads"}})),
           Net(30.1, "impression", Of("mediation", "interstitial", {{"placement", "break_ads"}})),
           Net(30.1, "paid", Of("mediation", "interstitial", {{"placement", "break_ads"}, {"value_micros", 9000}})),
           Net(33, "click", Of("mediation", "interstitial")), Net(40, "close", Of("mediation", "interstitial")),
           "{\"t\": " + std::to_string(kStart + 41) +
               ", \"service\": \"attribution\", \"kind\": \"ad_revenue\", \"revenue\": 0.0094}",
           "not json at all",
           // a show that failed is no interruption
           Net(60, "show", Of("admanager", "interstitial")),
           Net(60.1, "show_failed", Of("admanager", "interstitial", {{"code", -4205}})), Net(100, "session_end")});
    Write("analytics.jsonl",
          {Net(200, "session_start"), "[1, 2, 3]", std::string(mixstage::kLongestLine + 10, 'x'),
           Net(250, "show", Of("admanager", "interstitial")), Net(250.2, "impression", Of("admanager", "interstitial")),
           Net(250.2, "paid", Of("admanager", "interstitial", {{"value_micros", 5000}})),
           Net(262, "close", Of("admanager", "interstitial")), Net(300, "show", Of("admanager", "app_open")),
           Net(300.1, "impression", Of("admanager", "app_open")), Net(320, "loaded", Of("mediation", "interstitial"))});
  }

  testutil::TempDir dir;
};

TEST_F(AdsReportTest, FiguresComeFromBothFilesSessionBySession) {
  WriteTwoSessions();
  const mixstage::AdsReport r = Build();
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_NE(r.files[0].find("analytics.jsonl.1"), std::string::npos) << "the older file first";
  // Both files hold one "session_start" each. The first session has an end record; the second is
  // counted without one.
  EXPECT_EQ(r.sessions, 2);
  EXPECT_DOUBLE_EQ(r.play_seconds, 100 + 120);
  EXPECT_EQ(r.micros, 400 + 9000 + 5000);
  // The three paid amounts make 14400 micros, or 0.0144 dollars, over 220 seconds of play.
  EXPECT_DOUBLE_EQ(r.PerMinute(r.Usd()), 0.0144 * 60 / 220);
  // The shows at 30 and 250. The one at 60 failed, and the app-open advertisement is not an
  // interstitial.
  EXPECT_EQ(r.interstitials, 2);
  EXPECT_EQ(r.by_placement, (std::map<std::string, int>{{"break_ads", 1}, {"(ad manager, no placement)", 1}}));
  // On screen: 30-40, 250-262, and the app-open advertisement from 300 to the killed session's end.
  EXPECT_EQ(r.full_screen, 3);
  EXPECT_DOUBLE_EQ(r.full_screen_seconds, 10 + 12 + 20);
  // The other stretches are shorter: 0 to 30, 200 to 250 (50 s) and 262 to 300 (38 s). The failed
  // show at 60 does not split the 60 s.
  EXPECT_DOUBLE_EQ(r.longest_stretch_seconds, 60) << "from the close at 40 to the session's end at 100";
  EXPECT_DOUBLE_EQ(r.game_reported_usd, 0.0094);
  std::map<std::string, mixstage::AdsFormatFigures> by;
  for (const auto& f : r.formats) by[f.network + " " + f.format] = f;
  // One "failed" and one "loaded" are two answers, so half were filled; the "load" requests are
  // not counted.
  EXPECT_EQ(by["mediation banner"].answers, 2);
  EXPECT_DOUBLE_EQ(by["mediation banner"].FillRate(), 0.5);
  // One load answered in each session, at 2 and at 320, so the figures of a format add up across
  // files.
  EXPECT_EQ(by["mediation interstitial"].answers, 2);
  EXPECT_EQ(by["mediation interstitial"].clicks, 1);
  EXPECT_EQ(by["mediation interstitial"].impressions, 1);
  EXPECT_EQ(by["admanager interstitial"].impressions, 1);
  EXPECT_EQ(by["admanager app_open"].micros, 0);
}

TEST_F(AdsReportTest, DamagedLinesAreNamedAndSkipped) {
  WriteTwoSessions();
  const mixstage::AdsReport r = Build();
  ASSERT_EQ(r.damaged.size(), 3u);
  // Compared by its beginning alone, which leaves what follows "not JSON" free; the other two
  // messages must match whole.
  EXPECT_EQ(r.damaged[0].rfind("analytics.jsonl.1:15: not JSON", 0), 0u) << r.damaged[0];
  EXPECT_EQ(r.damaged[1], "analytics.jsonl:2: not a record with a time");
  EXPECT_EQ(r.damaged[2], "analytics.jsonl:3: longer than 256 KiB");
  const std::string table = mixstage::FormatAdsTable(r);
  EXPECT_NE(table.find("Skipped 3 damaged lines"), std::string::npos) << table;
  EXPECT_NE(table.find("mediation interstitial"), std::string::npos);
  EXPECT_NE(table.find("the longest stretch of play without one: 1 min 0 s"), std::string::npos) << table;
}

TEST_F(AdsReportTest, ThePageDrawsItsChartsWithoutAnyScriptAndEscapesWhatTheFileSays) {
  // The format name carries markup, standing for text in a file that must reach the page as text
  // and not as tags.
  Write("analytics.jsonl", {Net(0, "session_start"), Net(1, "loaded", Of("mediation", "<b>banner</b>")),
                            Net(2, "paid", Of("mediation", "<b>banner</b>", {{"value_micros", 100}}))});
  const std::string page = mixstage::FormatAdsHtml(Build());
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>banner"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;banner"), std::string::npos);
}

TEST_F(AdsReportTest, TheCommandSaysWhatIsMissingAndRefusesToWriteIntoTheDataFolder) {
  const std::string data = dir.path().string();
  EXPECT_EQ(mixstage::RunAdsReport({data, "", ""}), 1) << "no analytics file";
  WriteTwoSessions();
  // The files exist now, so the refusal comes from the output path: it lies inside the data
  // folder, and the status is 2 rather than the 1 of a folder without analytics.
  EXPECT_EQ(mixstage::RunAdsReport({data, (dir.path() / "report.html").string(), ""}), 2);
  testutil::TempDir out;
  const auto html = out.path() / "report.html", figures = out.path() / "report.json";
  ASSERT_EQ(mixstage::RunAdsReport({data, html.string(), figures.string()}), 0);
  std::ifstream in(figures);
  const json j = json::parse(in);
  EXPECT_EQ(j["sessions"], 2);
  // The same 0.0144 dollars over 220 seconds, scaled to 600 seconds: about 0.039.
  EXPECT_DOUBLE_EQ(j["revenue_per_10_minutes_usd"].get<double>(), 0.0144 * 600 / 220);
  EXPECT_DOUBLE_EQ(j["interstitials_per_minute"].get<double>(), 2 * 60.0 / 220);
  EXPECT_TRUE(std::filesystem::file_size(html) > 0);
}

}  // namespace
