// Fetching, throttling, activation and the stored copy of the remote values.
#include "services/remoteconfig/RemoteConfigService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace services {
namespace {

using Json = nlohmann::json;

// How long a 429 without a usable Retry-After keeps us away, and the longest any may.
constexpr double kDefaultThrottleSeconds = 60;
// One day. It bounds both a server's answer and a throttle read back from the store.
constexpr double kLongestThrottleSeconds = 86400;

// Only the form in seconds is understood: "120" gives 120 and "999999" gives 86400, while a date,
// a negative number or trailing text falls back to 60.
double RetryAfterSeconds(const HttpResponse& response) {
  std::optional<std::string> header = response.Header("Retry-After");
  if (!header) return kDefaultThrottleSeconds;
  char* end = nullptr;
  const double v = std::strtod(header->c_str(), &end);
  // Written as a negation so that NaN, for which every comparison is false, also takes the
  // default.
  if (end == header->c_str() || *end != '\0' || !(v >= 0)) return kDefaultThrottleSeconds;
  return std::min(v, kLongestThrottleSeconds);
}

// The store holds two copies of an answer (fetched and active), each at most the settings' size,
// re-indented; anything much larger is not a store this program wrote.
size_t LargestStore(const RemoteConfigSettings& settings) { return 4 * settings.max_bytes + (size_t(64) << 10); }

// Drops the fraction of a second; 0 gives "1970-01-01 00:00:00 UTC". gmtime_r fills the caller's
// struct, where gmtime would use a shared one.
std::string FormatUtc(double seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new outcome has no name; the return
// after it serves values outside the enum.
std::string_view FetchOutcomeName(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Completed: return "completed";
    case FetchOutcome::Faulted: return "faulted";
    case FetchOutcome::Cancelled: return "cancelled";
  }
  return "faulted";
}

std::string_view LastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::NoFetchYet: return "no fetch yet";
    case LastFetchStatus::Success: return "success";
    case LastFetchStatus::Failure: return "failure";
    case LastFetchStatus::Pending: return "pending";
  }
  return "failure";
}

std::string_view FetchFailureReasonName(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::None: return "none";
    case FetchFailureReason::Invalid: return "invalid";
    case FetchFailureReason::Throttled: return "throttled";
    case FetchFailureReason::Error: return "error";
  }
  return "error";
}

namespace {
// DependencyStatusFromName searches this list, so a status left out would have a name that cannot
// be read back.
constexpr DependencyStatus kAllStatuses[] = {DependencyStatus::Available, DependencyStatus::MissingSettings,
                                             DependencyStatus::InvalidSettings, DependencyStatus::ServiceDisabled,
                                             DependencyStatus::UpdateRequired};
}

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::MissingSettings: return "MissingSettings";
    case DependencyStatus::InvalidSettings: return "InvalidSettings";
    case DependencyStatus::ServiceDisabled: return "ServiceDisabled";
    case DependencyStatus::UpdateRequired: return "UpdateRequired";
  }
  return "ServiceDisabled";
}

// Compares against the names DependencyStatusName gives, so the two cannot drift apart. The match
// is exact: "available" finds nothing.
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
  for (DependencyStatus s : kAllStatuses)
    if (DependencyStatusName(s) == name) return s;
  return std::nullopt;
}

RemoteConfigService::RemoteConfigService(HttpClient& http, RemoteConfigSettings settings,
                                         std::filesystem::path store_file, DependencyStatus readiness, Clock clock)
    : http_(http),
      settings_(std::move(settings)),
      store_file_(std::move(store_file)),
      readiness_(readiness),
      clock_(std::move(clock)) {
  // Runs once the members are set, because it reads the settings, the store path and the clock.
  Load();
}

// The callbacks handed to Send capture this object, so open requests are cancelled before it goes.
// The client is held by reference and must outlive the service.
RemoteConfigService::~RemoteConfigService() {
  for (auto& [id, done] : requests_) http_.Cancel(id);
}

// Wall-clock time, since fetch and throttle times are stored and compared again in a later run.
double RemoteConfigService::Now() const {
  if (clock_) return clock_();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void RemoteConfigService::SetDefaults(std::map<std::string, Json> defaults) {
  // Defaults are replaced, not merged: a key missing from the new set no longer has one.
  defaults_.clear();
  for (auto& [key, value] : defaults) defaults_.emplace(key, std::move(value));
}

// Each call raises in_flight_ once, and exactly one Complete or cancellation lowers it again. The
// cache is tried before the throttle, so a fresh copy still completes while the server keeps us
// away.
void RemoteConfigService::Fetch(double cache_expiration_seconds, std::function<void(FetchOutcome)> done) {
  ++in_flight_;
  const double now = Now();
  // Fetched at 1000 with an expiration of 3600, a call at 2000 is served from the cache; at 4600
  // the age is no longer below the limit and the server is asked.
  if (cache_expiration_seconds > 0 && stored_.fetched_generation > 0 &&
      now - stored_.fetch_time < cache_expiration_seconds) {
    // Queued for Pump instead of called here, so the caller never sees its callback run inside
    // Fetch.
    due_.push_back([this, done] { Complete(FetchFailureReason::None, done); });
    return;
  }
  if (stored_.throttled_until > now) {
    due_.push_back([this, done] { Complete(FetchFailureReason::Throttled, done); });
    return;
  }
  if (settings_.address.empty()) {
    due_.push_back([this, done] { Complete(FetchFailureReason::Error, done); });
    return;
  }
  HttpRequest request;
  request.url = settings_.address;
  request.timeout_seconds = settings_.timeout_seconds;
  // Connecting gets at most 5 seconds of the total: a timeout of 30 gives 5, one of 3 gives 3.
  request.connect_timeout_seconds = std::min(settings_.timeout_seconds, 5.0);
  request.max_response_bytes = settings_.max_bytes;
  request.headers = {"Accept: application/json"};
  // The callback needs the id that Send returns only after the callback was made, so both share
  // this box. It relies on Send answering after it has returned; an earlier answer would erase id
  // 0 and leave a stale entry behind.
  auto id = std::make_shared<HttpClient::RequestId>(0);
  *id = http_.Send(std::move(request), [this, id, done](const HttpResponse& response) {
    // Removed before the answer is handled, so a callback that calls CancelFetches cannot cancel
    // this request too and lower in_flight_ twice.
    requests_.erase(*id);
    OnAnswer(response, done);
  });
  requests_[*id] = done;
}

// Sorts an answer into one outcome, and each path ends in one Complete. The fetched values change
// only after the whole body has parsed as an object, so a bad answer leaves the earlier ones in
// place.
void RemoteConfigService::OnAnswer(const HttpResponse& response, std::function<void(FetchOutcome)> done) {
  if (response.failure != HttpFailure::None) {
    engine::Log::Warning(std::string("Remote configuration: no answer (") +
                         std::string(HttpFailureName(response.failure)) + "): " + response.error);
    Complete(FetchFailureReason::Error, done);
    return;
  }
  if (response.status == 429) {
    // At time 1000 a Retry-After of "120" blocks requests until 1120. It is saved so that a
    // restart keeps waiting, and set before Complete, which copies it into the fetch record.
    stored_.throttled_until = Now() + RetryAfterSeconds(response);
    Save();
    Complete(FetchFailureReason::Throttled, done);
    return;
  }
  if (!response.ok()) {
    engine::Log::Warning("Remote configuration: the server answered " + std::to_string(response.status));
    Complete(FetchFailureReason::Error, done);
    return;
  }
  std::string error;
  std::optional<Json> doc = engine::ParseJsonBounded<Json>(response.body, error);
  if (!doc || !doc->is_object()) {
    engine::Log::Warning("Remote configuration: the answer is not a JSON object" +
                         (doc ? std::string() : ": " + error));
    Complete(FetchFailureReason::Invalid, done);
    return;
  }
  stored_.fetched = std::move(*doc);
  stored_.fetch_time = Now();
  // One above both counters, so Activate sees something newer: 1 and 1 become 2 and 1. Even an
  // answer with unchanged values counts as new.
  stored_.fetched_generation = std::max(stored_.fetched_generation, stored_.active_generation) + 1;
  Save();
  Complete(FetchFailureReason::None, done);
}

// The counter and the record are updated before the callback, so code in it that reads
// last_fetch_info sees this result, or Pending if other fetches are still open.
void RemoteConfigService::Complete(FetchFailureReason reason, std::function<void(FetchOutcome)> done) {
  --in_flight_;
  last_.reason = reason;
  last_.status = reason == FetchFailureReason::None ? LastFetchStatus::Success : LastFetchStatus::Failure;
  last_.fetch_time = stored_.fetch_time;
  last_.throttled_until = stored_.throttled_until;
  if (done) done(reason == FetchFailureReason::None ? FetchOutcome::Completed : FetchOutcome::Faulted);
}

void RemoteConfigService::CancelFetches() {
  for (auto& [id, done] : requests_) {
    http_.Cancel(id);
    // The callback is copied because the map is cleared below. in_flight_ falls only when this
    // runs, so the status stays Pending until then, and the record of the previous fetch is left
    // untouched.
    due_.push_back([this, done = done] {
      --in_flight_;
      if (done) done(FetchOutcome::Cancelled);
    });
  }
  requests_.clear();
}

LastFetchInfo RemoteConfigService::last_fetch_info() const {
  LastFetchInfo info = last_;
  // Only the returned copy says Pending; the reason and times still describe the last fetch that
  // finished.
  if (in_flight_ > 0) info.status = LastFetchStatus::Pending;
  return info;
}

bool RemoteConfigService::Activate() {
  // Equal counters mean the fetched values are already active.
  if (stored_.fetched_generation <= stored_.active_generation) return false;
  // Copied rather than moved, because Save writes both the fetched and the active values.
  stored_.active = stored_.fetched;
  stored_.active_generation = stored_.fetched_generation;
  Save();
  return true;
}

ConfigValue RemoteConfigService::GetValue(std::string_view key) const {
  // Presence decides, not content: a key fetched as null still hides its default and reads as 0,
  // false or "".
  if (auto it = stored_.active.find(key); it != stored_.active.end()) return {*it, ConfigSource::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ConfigSource::Default};
  return {};
}

void RemoteConfigService::CheckDependencies(std::function<void(DependencyStatus)> done) {
  due_.push_back([this, done] {
    // The status is chosen when Pump runs this, so one forced after the call but before that frame
    // still counts.
    if (done) done(forced_status_.value_or(readiness_));
  });
}

void RemoteConfigService::Pump() {
  // Completions may start more work; what they queue waits for the next frame.
  std::vector<std::function<void()>> batch;
  // The swap also keeps the loop valid, since a callback that queues work would otherwise grow the
  // vector being walked.
  batch.swap(due_);
  for (auto& f : batch) f();
}

// Restores the values and times of an earlier run. Nothing is assigned until every check has
// passed, so a damaged store leaves the service as if there were none; a missing file is normal
// and logs nothing.
void RemoteConfigService::Load() {
  if (store_file_.empty()) return;
  engine::FileRead read = engine::ReadFileBounded(store_file_, LargestStore(settings_), store_file_.parent_path());
  if (read.missing()) return;
  if (!read.ok()) {
    engine::Log::Warning("Remote configuration: " + read.error + "; it is ignored");
    return;
  }
  std::string error;
  std::optional<Json> doc = engine::ParseJsonBounded<Json>(read.bytes, error);
  if (!doc || !doc->is_object()) {
    engine::Log::Warning("Remote configuration: " + store_file_.string() + " is damaged and is ignored" +
                         (error.empty() ? "" : ": " + error));
    return;
  }
  // Absent keys take empty or zero values, while a key present with the wrong type is caught by
  // the check below.
  const Json fetched = doc->value("fetched", Json::object()), active = doc->value("active", Json::object());
  const Json fetch_time = doc->value("fetch_time", Json(0)), throttled = doc->value("throttled_until", Json(0));
  if (!fetched.is_object() || !active.is_object() || !fetch_time.is_number() || !throttled.is_number()) {
    engine::Log::Warning("Remote configuration: " + store_file_.string() + " is damaged and is ignored");
    return;
  }
  stored_.fetched = fetched;
  stored_.active = active;
  // Times from another clock (a wrong date, an edited file) are brought into what this run can
  // have seen: no fetch after now, and no throttle longer than a server may ask for.
  const double now = Now();
  // A stored 5000 read at 3000 becomes 3000. The inner max keeps the upper bound from falling
  // below 0, which clamp does not allow.
  stored_.fetch_time = std::clamp(fetch_time.get<double>(), 0.0, std::max(now, 0.0));
  const double until = throttled.get<double>();
  // With now at 1000, a stored 500000 is cut to 87400; zero or less means no throttle.
  stored_.throttled_until = until > 0 ? std::min(until, now + kLongestThrottleSeconds) : 0;
  if (until > stored_.throttled_until)
    engine::Log::Info("Remote configuration: the stored throttle runs further than a server may ask; it ends " +
                      FormatUtc(stored_.throttled_until) + " instead");
  // Whether the stored fetch was activated already survives as equal generations.
  const bool pending_activation = doc->value("activated", true) == false;
  // The counters are not stored, as only their order matters: 2 over 1 lets Activate take the
  // waiting values, 1 and 1 makes it return false.
  stored_.active_generation = 1;
  stored_.fetched_generation = pending_activation ? 2 : 1;
  last_.fetch_time = stored_.fetch_time;
  last_.throttled_until = stored_.throttled_until;
}

// Writes both copies and the times after a throttle, a good fetch or an activation. A failed write
// is only reported: the values in memory stay in use for this run.
void RemoteConfigService::Save() {
  if (store_file_.empty()) return;
  Json doc = {{"fetched", stored_.fetched},
              {"active", stored_.active},
              {"activated", stored_.fetched_generation <= stored_.active_generation},
              {"fetch_time", stored_.fetch_time},
              {"throttled_until", stored_.throttled_until}};
  // Replaced whole, so a full disk or a crash mid-write leaves the previous copy as it was.
  std::string error;
  if (!engine::ReplaceFile(store_file_, doc.dump(1), error, {.durable = true, .within = store_file_.parent_path()})) {
    save_notice_.Failed("Remote configuration: " + error + "; the stored copy stays as it was");
    return;
  }
  save_notice_.Succeeded("Remote configuration: " + store_file_.string() + " is written again");
}

}  // namespace services
