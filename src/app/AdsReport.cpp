// Reading the analytics lines, bounded, and the three ways the figures are written.
#include "app/AdsReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/Commands.h"
#include "app/OutputPaths.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/Paths.h"

namespace mixstage {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Records of other services still lengthen a session, but none of them reaches the figures per
// format.
constexpr const char* kNetworkService = "ad_network";

// Only these formats interrupt play, so only they are followed from show to close and become
// spans.
bool IsFullScreen(const std::string& format) {
  return format == "interstitial" || format == "rewarded" || format == "app_open";
}

// Lines of a file, each at most kLongestLine bytes and at most kLongestReport bytes in all.
class LineReader {
 public:
  // The file is closed with the reader. A failed open leaves a null pointer, so ok() has to be
  // checked before the first Next().
  explicit LineReader(const fs::path& file) : in_(std::fopen(file.c_str(), "rb"), &std::fclose) {}
  bool ok() const { return in_ != nullptr; }
  bool truncated() const { return truncated_; }
  // The next line (without its end); `too_long` when it was longer than the bound (its text is then
  // cut). False at the end.
  bool Next(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    bool any = false;
    while (true) {
      // At the end of the data, a last line without a newline still counts: "a\nb" gives "a", then
      // "b", then false. A file that ends in a newline gives no extra empty line.
      if (pos_ == end_ && !Fill()) return any;
      any = true;
      const char* start = buffer_ + pos_;
      // A line may run over several buffer fills. Without a newline in the rest of the buffer, all
      // of it is taken and the loop goes on.
      const char* stop = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
      const size_t n = stop ? size_t(stop - start) : end_ - pos_;
      if (line.size() + n > kLongestLine) {
        too_long = true;
        // Only what still fits is kept: with a bound of 100 and 90 bytes held, a piece of 30 adds
        // 10. The rest is consumed all the same, so the next call starts at the next line and
        // memory stays bounded.
        line.append(start, std::min(n, kLongestLine - std::min(line.size(), kLongestLine)));
      } else {
        line.append(start, n);
      }
      // Steps over the newline as well, which is never part of the returned text.
      pos_ += n + (stop ? 1 : 0);
      if (stop) return true;
    }
  }

 private:
  bool Fill() {
    if (consumed_ >= kLongestReport) {
      // At the bound, one more byte tells a file that was cut from one that ends exactly there.
      // Once set, the flag stays and no further byte is read.
      truncated_ = truncated_ || std::fgetc(in_.get()) != EOF;
      return false;
    }
    // The last read is shortened to what the bound still allows, so consumed_ never passes
    // kLongestReport.
    const size_t want = size_t(std::min<uintmax_t>(sizeof buffer_, kLongestReport - consumed_));
    end_ = std::fread(buffer_, 1, want, in_.get());
    pos_ = 0;
    consumed_ += end_;
    return end_ > 0;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in_;
  char buffer_[64 * 1024];
  // The unread part of the buffer is [pos_, end_); when the two are equal, Next() needs a new
  // fill.
  size_t pos_ = 0, end_ = 0;
  uintmax_t consumed_ = 0;
  bool truncated_ = false;
};

// The report's bookkeeping while the lines go by.
class Reader {
 public:
  // Keeps a reference, so the report must outlive the reader.
  explicit Reader(AdsReport& out) : out_(out) {}

  // Takes the records in file order, since sessions and advertisements are followed as state from
  // one record to the next. The first time seen becomes the zero point of the reported spans.
  void Line(const Json& j, double t) {
    if (!base_) base_ = t;
    const std::string service = j.value("service", "");
    const std::string kind = j.value("kind", "");
    if (service == kNetworkService && kind == "session_start") {
      // A start also closes a session whose end was never logged; it does nothing when none is
      // open.
      EndSession();
      Begin(t);
      return;
    }
    // Records may come without a session start, as when a log begins in the middle of a session.
    // The session then begins at the first record seen.
    if (!open_) Begin(t);
    // Done before the session_end check, so the end record's own time counts. The maximum keeps a
    // record with an earlier time from shortening the session.
    session_end_ = std::max(session_end_, t);
    // Kept apart from the network's own revenue, so the same earnings are not added twice.
    if (service == "attribution" && kind == "ad_revenue" && j.contains("revenue") && j["revenue"].is_number())
      out_.game_reported_usd += j["revenue"].get<double>();
    if (service != kNetworkService) return;
    if (kind == "session_end") return EndSession();
    const std::string network = j.value("network", ""), format = j.value("format", "");
    if (network.empty() || format.empty()) return;
    // The reference points into the report's vector and holds only until another format is added,
    // so it is fetched anew for each record.
    AdsFormatFigures& f = Figures(network, format);
    const std::string key = network + " " + format;
    // An answer is a fill or a failure: three loaded and one failed make 4 answers and 3 fills.
    if (kind == "loaded") ++f.answers, ++f.fills;
    if (kind == "failed") ++f.answers;
    if (kind == "click") ++f.clicks;
    // Summed as integers, so adding many small amounts loses nothing to rounding. Each value goes
    // into its format's row and the overall total alike.
    if (kind == "paid" && j.contains("value_micros") && j["value_micros"].is_number_integer()) {
      f.micros += j["value_micros"].get<int64_t>();
      out_.micros += j["value_micros"].get<int64_t>();
    }
    if (kind == "impression") {
      ++f.impressions;
      if (format == "interstitial") {
        ++out_.interstitials;
        std::string placement = j.value("placement", "");
        // A placement is used only for the mediation network; the other interstitials share one
        // label. Since each one gets some label, the counts by placement add up to the number of
        // interstitials.
        if (network != "mediation") placement = "(ad manager, no placement)";
        if (placement.empty()) placement = "(none)";
        ++out_.by_placement[placement];
      }
      // Marks the advertisement as really shown. It must already be up: an impression before its
      // show leaves no trace here, as the show starts a new entry with seen unset.
      if (auto it = up_.find(key); it != up_.end()) it->second.seen = true;
    }
    if (!IsFullScreen(format)) return;
    // A second show of the same network and format replaces the first, which then yields no span.
    if (kind == "show") up_[key] = {t, false};
    if (kind == "show_failed") up_.erase(key);
    if (kind == "close") {
      if (auto it = up_.find(key); it != up_.end()) {
        // The span runs from the show, not from the impression: shown at 10, seen at 11 and closed
        // at 40 gives 30 seconds. Without an impression it is dropped.
        if (it->second.seen) Span(it->second.since, t, key);
        up_.erase(it);
      }
    }
  }

  // Needed after the last record: a session still open is added to the totals only when it ends.
  void Finish() { EndSession(); }

 private:
  struct Up {
    double since;
    bool seen;  // its impression came: it was on screen
  };
  // Finds the row or adds it at the end, so the rows keep the order in which the formats first
  // appear in the logs.
  AdsFormatFigures& Figures(const std::string& network, const std::string& format) {
    for (AdsFormatFigures& f : out_.formats)
      if (f.network == network && f.format == format) return f;
    out_.formats.push_back({network, format});
    return out_.formats.back();
  }
  // Resets what belongs to one session. The map of advertisements that are up needs no reset, as
  // EndSession() has emptied it.
  void Begin(double t) {
    open_ = true;
    session_start_ = session_end_ = t;
    spans_.clear();
  }
  void Span(double from, double to, const std::string& label) {
    // Two copies with different clocks: this one keeps the log's times for the stretch
    // calculation, while the report's counts from the first record. A close earlier than its show
    // gives a span of zero length.
    spans_.push_back({from, std::max(from, to)});
    out_.full_screen_spans.push_back({from - *base_, std::max(from, to) - *base_, label});
    ++out_.full_screen;
    out_.full_screen_seconds += std::max(0.0, to - from);
  }
  void EndSession() {
    // Makes a second end harmless: a session_end followed by the next session_start counts one
    // session, not two.
    if (!open_) return;
    // An advertisement still up when the session ended was on screen to its end.
    for (auto& [key, up] : up_)
      if (up.seen) Span(up.since, session_end_, key);
    // Also drops those never seen, so a late close in the next session cannot make a span across
    // both.
    up_.clear();
    ++out_.sessions;
    out_.play_seconds += session_end_ - session_start_;
    out_.session_spans.push_back({session_start_ - *base_, session_end_ - *base_, ""});
    // Spans were added as advertisements closed, not as they opened, but the sweep below needs
    // them by start time.
    std::sort(spans_.begin(), spans_.end());
    // Measures the gaps between spans. In a session from 0 to 100 with spans 20-50 and 40-60, the
    // gaps are 20, then -10, which the maximum ignores, and 40 at the end, so the longest is 40.
    double from = session_start_;
    for (auto& [start, stop] : spans_) {
      out_.longest_stretch_seconds = std::max(out_.longest_stretch_seconds, start - from);
      // The maximum keeps a short span inside a longer one from moving the mark back and inventing
      // a gap.
      from = std::max(from, stop);
    }
    // The stretch after the last span; without any span this is the whole session.
    out_.longest_stretch_seconds = std::max(out_.longest_stretch_seconds, session_end_ - from);
    open_ = false;
  }

  AdsReport& out_;
  // Empty until the first record and then fixed, also across sessions and files, so all spans
  // share one time line.
  std::optional<double> base_;
  bool open_ = false;
  double session_start_ = 0, session_end_ = 0;
  std::vector<std::pair<double, double>> spans_;
  // The key is network and format, so at most one advertisement of each pair is followed at a
  // time.
  std::map<std::string, Up> up_;
};

std::string Money(double usd, int digits = 4) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, usd);
  return text;
}

// Rounds to whole seconds before choosing the unit, so 59.6 gives "1 min 0 s" and not "60 s". From
// an hour on the seconds are dropped: 3725 gives "1 h 2 min". Negative input counts as zero.
std::string Duration(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  if (total < 60) return std::to_string(total) + " s";
  if (total < 3600) return std::to_string(total / 60) + " min " + std::to_string(total % 60) + " s";
  return std::to_string(total / 3600) + " h " + std::to_string(total / 60 % 60) + " min";
}

// Takes a fraction: 0.756 gives "75.6%".
std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100);
  return text;
}

std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Revenue per thousand impressions: $0.05 from 10 impressions is 5.00. Without impressions it is
// 0, which avoids the division.
double Ecpm(const AdsFormatFigures& f) { return f.impressions ? f.Usd() * 1000 / f.impressions : 0; }

std::string Placements(const AdsReport& r) {
  std::string out;
  for (auto& [placement, n] : r.by_placement) out += (out.empty() ? "" : ", ") + placement + " " + std::to_string(n);
  return out.empty() ? "none" : out;
}

// The lines under the table, shared by the terminal and the page.
std::vector<std::string> Summary(const AdsReport& r) {
  std::vector<std::string> out;
  out.push_back("Revenue: $" + Money(r.Usd()) + " in all, $" + Money(r.PerMinute(r.Usd())) + " per minute of play ($" +
                Money(r.PerMinute(r.Usd()) * 10, 3) + " per 10 minutes).");
  out.push_back("Interstitials: " + std::to_string(r.interstitials) + ", " + Fixed(r.PerMinute(r.interstitials), 2) +
                " per minute; by placement: " + Placements(r) + ".");
  out.push_back("Full-screen advertisements: " + std::to_string(r.full_screen) + ", " +
                Duration(r.full_screen_seconds) +
                " on screen; the longest stretch of play without one: " + Duration(r.longest_stretch_seconds) + ".");
  out.push_back("The game itself reported $" + Money(r.game_reported_usd) +
                " of ad revenue (it reports no app-open, native or ad-manager interstitial revenue).");
  return out;
}

// Names and paths come from logs and the file system, so they pass through here on their way into
// the page. The result suits element text and double-quoted attributes; a single quote is left as
// it is.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<fs::path> AnalyticsFiles(const fs::path& data_folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  // The order matters: by the usual rotation naming the .1 file holds the older lines, and the
  // reader expects the records in time order. A file that is missing is left out without an error.
  for (const char* name : {"analytics.jsonl.1", "analytics.jsonl"})
    if (fs::is_regular_file(data_folder / name, ec)) out.push_back(data_folder / name);
  return out;
}

// One reader goes through all files, so a session that continues from one into the next counts
// once. When a file cannot be opened, the report returned is unfinished, so the caller must look
// at the error before using it; the error string should come in empty.
AdsReport BuildAdsReport(const std::vector<fs::path>& files, std::string& error) {
  AdsReport out;
  Reader reader(out);
  for (const fs::path& file : files) {
    LineReader in(file);
    if (!in.ok()) {
      error = file.string() + ": cannot be read";
      return out;
    }
    out.files.push_back(file.string());
    const std::string name = file.filename().string();
    std::string line;
    bool too_long = false;
    // Counts blank and damaged lines too and starts again with each file, so the number in a
    // message is the line's place in that file.
    for (size_t number = 1; in.Next(line, too_long); ++number) {
      ++out.lines;
      auto damaged = [&](const std::string& why) {
        out.damaged.push_back(name + ":" + std::to_string(number) + ": " + why);
      };
      if (too_long) {
        damaged("longer than " + std::to_string(kLongestLine / 1024) + " KiB");
        continue;
      }
      // A blank line counts as read but not as damaged.
      if (line.empty()) continue;
      std::string why;
      std::optional<Json> j = engine::ParseJsonBounded<Json>(line, why);
      if (!j) {
        damaged("not JSON (" + why + ")");
        continue;
      }
      // The checks build on each other: a member can be looked up only in an object, and its value
      // read only once it is a number. A time that is not finite would spoil the sums and the
      // chart positions.
      if (!j->is_object() || !j->contains("t") || !(*j)["t"].is_number() || !std::isfinite((*j)["t"].get<double>())) {
        damaged("not a record with a time");
        continue;
      }
      reader.Line(*j, (*j)["t"].get<double>());
    }
    out.truncated = out.truncated || in.truncated();
  }
  reader.Finish();
  return out;
}

std::string FormatAdsTable(const AdsReport& r) {
  std::ostringstream out;
  out << "Ad report of ";
  for (size_t i = 0; i < r.files.size(); ++i) out << (i ? ", " : "") << r.files[i];
  out << ": " << r.sessions << " session" << (r.sessions == 1 ? "" : "s") << ", " << Duration(r.play_seconds)
      << " of play (" << r.lines << " lines)\n\n";
  // snprintf cuts a row that does not fit instead of writing past the buffer.
  char row[256];
  std::snprintf(row, sizeof row, "%-30s %6s %9s %12s %7s %12s %8s\n", "format", "loads", "fill rate", "impressions",
                "clicks", "revenue USD", "eCPM");
  out << row;
  int answers = 0, impressions = 0, clicks = 0;
  for (const AdsFormatFigures& f : r.formats) {
    // A dash marks a format whose loads were never answered, to tell it from a fill rate of 0.0%.
    std::snprintf(row, sizeof row, "%-30s %6d %9s %12d %7d %12s %8s\n", (f.network + " " + f.format).c_str(), f.answers,
                  f.answers ? Percent(f.FillRate()).c_str() : "-", f.impressions, f.clicks, Money(f.Usd(), 6).c_str(),
                  Fixed(Ecpm(f), 2).c_str());
    out << row;
    answers += f.answers, impressions += f.impressions, clicks += f.clicks;
  }
  // The eCPM here comes from the totals, not from averaging the rows: $1 from 100 impressions and
  // $1 from 900 give 10.00 and 1.11 in the rows, but 2.00 here.
  std::snprintf(row, sizeof row, "%-30s %6d %9s %12d %7d %12s %8s\n", "all formats", answers, "", impressions, clicks,
                Money(r.Usd(), 6).c_str(), Fixed(impressions ? r.Usd() * 1000 / impressions : 0, 2).c_str());
  out << row << "\n";
  for (const std::string& line : Summary(r)) out << line << "\n";
  if (r.truncated) out << "Only the first " << (kLongestReport >> 20) << " MiB of a file were read.\n";
  if (!r.damaged.empty()) {
    out << "Skipped " << r.damaged.size() << " damaged line" << (r.damaged.size() == 1 ? "" : "s") << ":\n";
    // At most ten are listed and the rest counted: with 12 damaged lines, ten are followed by "...
    // and 2 more".
    for (size_t i = 0; i < r.damaged.size() && i < 10; ++i) out << "  " << r.damaged[i] << "\n";
    if (r.damaged.size() > 10) out << "  ... and " << r.damaged.size() - 10 << " more\n";
  }
  return out.str();
}

// Builds a page that stands alone, with its style and both charts inline, so it can be opened or
// passed on as one file.
std::string FormatAdsHtml(const AdsReport& r) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>MixStage ad report</title>\n"
         "<style>body{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse}"
         "td,th{padding:4px 10px;border-bottom:1px solid "
         "#ddd;text-align:right}td:first-child,th:first-child{text-align:left;white-space:nowrap}"
         "</style></head><body>\n<h1>Ad report</h1>\n<p>"
      << r.sessions << " session" << (r.sessions == 1 ? "" : "s") << ", " << Escape(Duration(r.play_seconds))
      << " of play, from ";
  for (size_t i = 0; i < r.files.size(); ++i) out << (i ? ", " : "") << "<code>" << Escape(r.files[i]) << "</code>";
  out << ".</p>\n<table><tr><th>format</th><th>loads</th><th>fill rate</th><th>impressions</th><th>clicks</th>"
         "<th>revenue USD</th><th>eCPM</th></tr>\n";
  for (const AdsFormatFigures& f : r.formats)
    out << "<tr><td>" << Escape(f.network + " " + f.format) << "</td><td>" << f.answers << "</td><td>"
        << (f.answers ? Percent(f.FillRate()) : "-") << "</td><td>" << f.impressions << "</td><td>" << f.clicks
        << "</td><td>" << Money(f.Usd(), 6) << "</td><td>" << Fixed(Ecpm(f), 2) << "</td></tr>\n";
  out << "</table>\n";
  for (const std::string& line : Summary(r)) out << "<p>" << Escape(line) << "</p>\n";

  // Revenue by format, one bar each.
  double top = 0;
  for (const AdsFormatFigures& f : r.formats) top = std::max(top, f.Usd());
  const int bar_height = 22, width = 720, label_width = 230;
  // Each format takes 30 pixels and the margins another 30, so three formats give a height of 120
  // with bars at y 10, 40 and 70.
  const int chart_height = int(r.formats.size()) * (bar_height + 8) + 30;
  out << "<h2>Revenue by format</h2>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
      << chart_height << "\" role=\"img\" aria-label=\"revenue by format\">\n";
  for (size_t i = 0; i < r.formats.size(); ++i) {
    const AdsFormatFigures& f = r.formats[i];
    const int y = int(i) * (bar_height + 8) + 10;
    // Bars are relative to the best-earning format. With no revenue at all, each has length zero
    // instead of a division by zero.
    const double share = top > 0 ? f.Usd() / top : 0;
    // The longest bar is 720 - 230 - 120 = 370 pixels; the 120 leave room for the amount written
    // after it. Half the top revenue gives 185.
    const int length = int(std::lround(share * (width - label_width - 120)));
    out << "<text x=\"0\" y=\"" << y + 16 << "\" font-size=\"13\">" << Escape(f.network + " " + f.format) << "</text>"
        << "<rect x=\"" << label_width << "\" y=\"" << y << "\" width=\"" << length << "\" height=\"" << bar_height
        << "\" fill=\"#2e7dd7\"/><text x=\"" << label_width + length + 6 << "\" y=\"" << y + 16
        << "\" font-size=\"13\">$" << Money(f.Usd()) << "</text>\n";
  }
  out << "</svg>\n";

  // The sessions on one time line, each full-screen advertisement a red mark over its time on screen.
  double last = 0;
  for (const AdsSpan& s : r.session_spans) last = std::max(last, s.to);
  const int line_width = width - 20;
  // Maps 0 to x 10 and the last session's end to x 710. If all the time is a single moment,
  // everything lands on x 10.
  auto x_of = [&](double t) { return 10 + (last > 0 ? t / last : 0) * line_width; };
  out << "<h2>Play and interruptions</h2>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
      << "\" height=\"80\" role=\"img\" aria-label=\"sessions and full-screen advertisements over time\">\n";
  // A very short session still gets one pixel, so it stays visible.
  for (const AdsSpan& s : r.session_spans)
    out << "<rect x=\"" << Fixed(x_of(s.from), 1) << "\" y=\"20\" width=\""
        << Fixed(std::max(1.0, x_of(s.to) - x_of(s.from)), 1) << "\" height=\"24\" fill=\"#9ccc65\"/>\n";
  // Drawn after the sessions because SVG paints later shapes on top. The marks are taller than the
  // green bars and at least 1.5 pixels wide; the title shows as a tooltip.
  for (const AdsSpan& s : r.full_screen_spans)
    out << "<rect x=\"" << Fixed(x_of(s.from), 1) << "\" y=\"14\" width=\""
        << Fixed(std::max(1.5, x_of(s.to) - x_of(s.from)), 1) << "\" height=\"36\" fill=\"#e53935\"><title>"
        << Escape(s.label + ", " + Duration(s.to - s.from)) << "</title></rect>\n";
  out << "<text x=\"10\" y=\"70\" font-size=\"12\">0</text><text x=\"" << width - 10
      << "\" y=\"70\" font-size=\"12\" text-anchor=\"end\">" << Escape(Duration(last)) << "</text>\n</svg>\n"
      << "<p>Green: the game running; red: a full-screen advertisement on screen.</p>\n";
  if (!r.damaged.empty()) {
    out << "<p>Skipped " << r.damaged.size() << " damaged line" << (r.damaged.size() == 1 ? "" : "s") << ":</p><ul>\n";
    for (size_t i = 0; i < r.damaged.size() && i < 10; ++i)
      out << "<li><code>" << Escape(r.damaged[i]) << "</code></li>\n";
    out << "</ul>\n";
  }
  out << "</body></html>\n";
  return out.str();
}

nlohmann::ordered_json AdsReportJson(const AdsReport& r) {
  // Made an array explicitly, so a report without formats writes [] and not null. The ordered type
  // keeps the keys in the order written here.
  nlohmann::ordered_json formats = nlohmann::ordered_json::array();
  for (const AdsFormatFigures& f : r.formats)
    formats.push_back({{"network", f.network},
                       {"format", f.format},
                       {"loads", f.answers},
                       {"fills", f.fills},
                       {"impressions", f.impressions},
                       {"clicks", f.clicks},
                       {"revenue_usd", f.Usd()}});
  return {{"files", r.files},
          {"sessions", r.sessions},
          {"play_seconds", r.play_seconds},
          {"revenue_usd", r.Usd()},
          {"revenue_per_minute_usd", r.PerMinute(r.Usd())},
          {"revenue_per_10_minutes_usd", r.PerMinute(r.Usd()) * 10},
          {"interstitials", r.interstitials},
          {"interstitials_per_minute", r.PerMinute(r.interstitials)},
          {"by_placement", r.by_placement},
          {"full_screen", r.full_screen},
          {"full_screen_seconds", r.full_screen_seconds},
          {"longest_stretch_seconds", r.longest_stretch_seconds},
          {"game_reported_usd", r.game_reported_usd},
          {"damaged_lines", r.damaged.size()},
          {"formats", formats}};
}

int RunAdsReport(const AdsReportOptions& options) {
  const fs::path data_folder = engine::Paths(options.data_dir).folder();
  // Both output paths are checked before anything is read or written, so a refused one leaves no
  // half-done work. Refusals exit with 2, failures to find, read or write files with 1.
  for (auto [option, path] : {std::pair{"--html", &options.html}, {"--json", &options.json}})
    if (std::string refused = RefuseInsideDataFolder(option, *path, data_folder); !refused.empty()) {
      std::fprintf(stderr, "mixstage ads-report: %s\n", refused.c_str());
      return 2;
    }
  const std::vector<fs::path> files = AnalyticsFiles(data_folder);
  if (files.empty()) {
    std::fprintf(stderr, "mixstage ads-report: no analytics file (analytics.jsonl) in %s\n", data_folder.c_str());
    return 1;
  }
  std::string error;
  const AdsReport report = BuildAdsReport(files, error);
  // Must come before any output, since the figures are incomplete when a file could not be opened.
  if (!error.empty()) {
    std::fprintf(stderr, "mixstage ads-report: %s\n", error.c_str());
    return 1;
  }
  std::fputs(FormatAdsTable(report).c_str(), stdout);
  int status = 0;
  auto write = [&](const std::string& path, const std::string& text, const char* what, const char* is) {
    // An empty path means the option was not given.
    if (path.empty()) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check, so an error that only shows when the buffered data is flushed is
    // caught as well as a failed open.
    out.close();
    if (!out) {
      std::fprintf(stderr, "mixstage ads-report: cannot write the %s %s\n", what, path.c_str());
      // Remembered rather than returned at once: the other file is still written, and the exit
      // status tells of the failure.
      status = 1;
      return;
    }
    std::printf("The %s %s in %s.\n", what, is, path.c_str());
  };
  write(options.html, FormatAdsHtml(report), "page", "is");
  write(options.json, AdsReportJson(report).dump(2) + "\n", "figures", "are");
  return status;
}

}  // namespace mixstage
