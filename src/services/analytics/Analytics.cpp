// One JSON object a line, written at once: a killed program keeps every event written before.
#include "services/analytics/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace services {
namespace {

using OJson = nlohmann::ordered_json;

// A key given twice keeps its first place and takes the last value, because out[key] assigns over
// the earlier entry.
OJson ValuesObject(const AttributionValues& values) {
  OJson out = OJson::object();
  for (const auto& [key, value] : values) out[key] = value;
  return out;
}

}  // namespace

Analytics::Analytics(std::filesystem::path file, std::function<double()> clock, Recorder record, size_t max_bytes)
    : file_(std::move(file)), clock_(std::move(clock)), record_(std::move(record)), max_bytes_(max_bytes) {}

Analytics::~Analytics() { Close(); }

void Analytics::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Analytics::Open(std::string& error) {
  const std::filesystem::path folder = file_.parent_path();
  if (std::string why = engine::LeavesFolder(file_, folder); !why.empty()) {
    error = why;
    return false;
  }
  // The place checked is the place opened; non-blocking so a FIFO put there cannot hold the game.
  const std::filesystem::path at = engine::ResolveLinks(file_);
  fd_ = ::open(at.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    error = file_.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = file_.string() + ": is not a regular file";
    Close();
    return false;
  }
  // A line the last run could not finish (a full disk, a kill mid-write) is taken back, so the next
  // line starts on a line of its own.
  uint64_t end = uint64_t(st.st_size);
  char tail[4096];
  while (end > 0) {
    const size_t n = size_t(std::min<uint64_t>(end, sizeof tail));
    if (::pread(fd_, tail, n, off_t(end - n)) != ssize_t(n)) break;
    size_t keep = n;
    while (keep > 0 && tail[keep - 1] != '\n') --keep;
    if (keep > 0) {
      end = end - n + keep;
      break;
    }
    end -= n;
  }
  if (end != uint64_t(st.st_size) && ::ftruncate(fd_, off_t(end)) != 0) {
    error = file_.string() + ": an unfinished last line cannot be taken back: " + std::strerror(errno);
    Close();
    return false;
  }
  size_ = end;
  return true;
}

bool Analytics::Rotate(std::string& error) {
  Close();
  std::filesystem::path aside = file_;
  aside += ".1";
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    error = file_.string() + ": cannot be set aside as " + aside.filename().string() + ": " + ec.message();
    return false;
  }
  return Open(error);
}

void Analytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
  OJson p = OJson::object();
  for (const auto& [key, value] : params) p[key] = value;
  Write({{"service", "analytics"}, {"kind", "event"}, {"name", name}, {"params", std::move(p)}});
}

void Analytics::TrackEvent(std::string_view name, const AttributionValues& values) {
  Write({{"service", "attribution"}, {"kind", "event"}, {"name", name}, {"params", ValuesObject(values)}});
}

void Analytics::TrackAdRevenue(const AttributionAdRevenue& r) {
  Write({{"service", "attribution"},
         {"kind", "ad_revenue"},
         {"monetization_network", r.monetization_network},
         {"mediation_network", r.mediation_network},
         {"revenue", r.revenue},
         {"currency", r.currency},
         {"params", ValuesObject(r.values)}});
}

void Analytics::LogNetwork(std::string_view event, const OJson& fields) {
  OJson line = {{"service", "ad_network"}, {"kind", event}};
  for (auto& [key, value] : fields.items()) line[key] = value;
  Write(std::move(line));
}

void Analytics::Write(OJson line) {
  const double now = clock_ ? clock_() : 0.0;
  OJson stamped = {{"t", now}};
  for (auto& [key, value] : line.items()) stamped[key] = value;
  if (record_) {
    // A trace record has a "t" of its own (game time); the wall clock goes by its name.
    nlohmann::json recorded = {{"wall_time", now}};
    for (auto& [key, value] : line.items()) recorded[key] = value;
    record_("analytics", recorded);
  }
  const std::string text = stamped.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string error;
  bool ok = fd_ >= 0 || Open(error);
  if (ok && size_ > 0 && size_ + text.size() > max_bytes_) ok = Rotate(error);
  if (ok) {
    size_t done = 0;
    int failure = ENOSPC;  // a write that takes nothing: the disk is full
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = errno;
      if (n <= 0) break;
      done += size_t(n);
    }
    if (done == text.size()) {
      size_ += text.size();
      warned_ = false;
      return;
    }
    error = file_.string() + ": " + std::strerror(failure);
    // Whatever part of the line got in is taken back: the file keeps whole lines.
    if (::ftruncate(fd_, off_t(size_)) != 0) Close();
  }
  if (!warned_) engine::Log::Warning("Analytics: cannot write " + error + "; events are not kept");
  warned_ = true;
  Close();  // tried again with the next event
}

}  // namespace services
