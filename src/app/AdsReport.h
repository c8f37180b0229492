// `mixstage ads-report`: what a session earned and what its player went through, read from the
// analytics file of a data folder. The simulated networks report there what they delivered (loads and
// their answers, shows, impressions with their value, clicks, closes; lines of the "ad_network"
// service), beside the game's own events and revenue reports.
//
// Figures: per format the load answers, the fill rate, impressions, clicks, revenue (US dollars) and
// eCPM; in all, revenue and revenue per minute of play, interstitials per minute and by placement,
// the full-screen advertisements and their time on screen, and the longest stretch of play without
// one. Play is the time the program ran (each session from its start to its end or last line).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mixstage {

struct AdsFormatFigures {
  std::string network, format;
  int answers = 0, fills = 0, impressions = 0, clicks = 0;
  int64_t micros = 0;
  double FillRate() const { return answers ? double(fills) / answers : 0; }
  double Usd() const { return double(micros) / 1e6; }
};

// A stretch of time, in seconds from the start of the first session.
struct AdsSpan {
  double from = 0, to = 0;
  std::string label;  // "mediation interstitial", ...
};

struct AdsReport {
  std::vector<std::string> files;    // what was read, oldest first
  size_t lines = 0;                  // lines read
  std::vector<std::string> damaged;  // "<file>:<line>: <why>", one per line skipped
  bool truncated = false;            // a file was longer than the report reads
  int sessions = 0;
  double play_seconds = 0;
  std::vector<AdsFormatFigures> formats;  // in order of first appearance
  int64_t micros = 0;
  int interstitials = 0;
  std::map<std::string, int> by_placement;  // interstitial impressions
  int full_screen = 0;                      // full-screen advertisements shown
  double full_screen_seconds = 0;
  double longest_stretch_seconds = 0;
  double game_reported_usd = 0;  // the game's own ad-revenue reports to attribution
  std::vector<AdsSpan> session_spans, full_screen_spans;

  double Usd() const { return double(micros) / 1e6; }
  double PerMinute(double amount) const { return play_seconds > 0 ? amount * 60 / play_seconds : 0; }
};

// The analytics files of a data folder, oldest first: the set-aside one (analytics.jsonl.1) when it
// is there, then the current one; none when neither exists.
std::vector<std::filesystem::path> AnalyticsFiles(const std::filesystem::path& data_folder);

// Reads `files` (at most kLongestReport bytes each; a line longer than kLongestLine, or one that is
// not a JSON object with a time, is named in `damaged` and skipped). "" or why nothing could be read.
AdsReport BuildAdsReport(const std::vector<std::filesystem::path>& files, std::string& error);
inline constexpr uintmax_t kLongestReport = uintmax_t(64) << 20;
inline constexpr size_t kLongestLine = 256 << 10;

// The report as a terminal table, as an HTML page with an inline SVG chart, and as JSON.
std::string FormatAdsTable(const AdsReport& report);
std::string FormatAdsHtml(const AdsReport& report);
nlohmann::ordered_json AdsReportJson(const AdsReport& report);

}  // namespace mixstage
