// The worker drives every transfer through one curl multi handle and sleeps in curl_multi_poll, which
// Send, Cancel and shutdown interrupt with curl_multi_wakeup. Callbacks never run on the worker.
#include "services/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace services {
namespace {

// Longest a worker sleeps without a wake-up; curl wakes it earlier for its own timers.
constexpr int kIdlePollMilliseconds = 1000;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Milliseconds(double seconds) {
  if (!(seconds > 0)) return 1;
  return long(std::min(seconds * 1000.0, 86400000.0));
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trimmed(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

HttpFailure FailureOf(CURLcode code, bool too_large) {
  if (too_large) return HttpFailure::TooLarge;
  switch (code) {
    case CURLE_OK: return HttpFailure::None;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::BadRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return HttpFailure::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::Timeout;
    case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
    default: return HttpFailure::Other;
  }
}

}  // namespace

// One transfer and the curl state it owns.
struct HttpClient::Transfer {
  RequestId id = 0;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  HttpResponse response;
  bool too_large = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (header_list) curl_slist_free_all(header_list);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t->response.body.size() + n > t->request.max_response_bytes) {
      t->too_large = true;
      return 0;  // aborts the transfer
    }
    t->response.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      t->response.headers.clear();  // an interim answer (100 Continue) came first
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      t->response.headers.emplace_back(Lower(Trimmed(line.substr(0, colon))), Trimmed(line.substr(colon + 1)));
    }
    return n;
  }

  // Configures the easy handle; false (with the failure in `response`) when the request cannot be sent.
  bool Prepare() {
    if (request.method != "GET" && request.method != "POST") {
      response.failure = HttpFailure::BadRequest;
      response.error = "unsupported method " + request.method;
      return false;
    }
    easy = curl_easy_init();
    if (!easy) {
      response.failure = HttpFailure::Other;
      response.error = "cannot create a transfer";
      return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeout_seconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.connect_timeout_seconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_response_bytes));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "MixStage");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    for (const std::string& h : request.headers) header_list = curl_slist_append(header_list, h.c_str());
    if (header_list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);
    if (request.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    return true;
  }

  // The finished transfer's answer or failure.
  HttpResponse Result(CURLcode code) {
    HttpResponse out = std::move(response);
    out.failure = FailureOf(code, too_large);
    if (out.failure == HttpFailure::None) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      out.status = int(status);
      return out;
    }
    out.status = 0;
    out.body.clear();
    if (out.failure == HttpFailure::TooLarge)
      out.error = "the answer is larger than " + std::to_string(request.max_response_bytes) + " bytes";
    else
      out.error = error[0] ? Trimmed(error) : curl_easy_strerror(code);
    return out;
  }
};

HttpClient::HttpClient() {
  InitCurlOnce();
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  if (worker_.joinable()) worker_.join();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  RequestId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    queued_.push_back(std::move(t));
    callbacks_.emplace_back(id, std::move(done));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  return id;
}

void HttpClient::Cancel(RequestId id) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [id](auto& c) { return c.first == id; });
    if (it == callbacks_.end()) return;
    callbacks_.erase(it);
    std::erase_if(finished_, [id](const Finished& f) { return f.id == id; });
    cancelled_.insert(id);  // the worker drops the transfer if it still runs
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

int HttpClient::Poll() {
  std::vector<Finished> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(finished_);
  }
  int ran = 0;
  for (Finished& f : batch) {
    Callback done;
    {
      // Looked up one at a time: a callback may cancel a transfer later in this batch.
      std::lock_guard lock(mutex_);
      auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [&](auto& c) { return c.first == f.id; });
      if (it == callbacks_.end()) continue;
      done = std::move(it->second);
      callbacks_.erase(it);
    }
    if (done) done(f.response);
    ++ran;
  }
  return ran;
}

HttpResponse HttpClient::SendAndWait(HttpRequest request) {
  auto slot = std::make_shared<std::optional<HttpResponse>>();
  std::unique_lock lock(mutex_);
  if (stopping_) {
    HttpResponse gone;
    gone.failure = HttpFailure::Other;
    gone.error = "the client shut down";
    return gone;
  }
  const RequestId id = next_id_++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->request = std::move(request);
  queued_.push_back(std::move(t));
  waiters_.emplace_back(id, slot);
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  waiter_cv_.wait(lock, [&] { return slot->has_value(); });
  std::erase_if(waiters_, [id](auto& w) { return w.first == id; });
  return std::move(**slot);
}

size_t HttpClient::pending() const {
  std::lock_guard lock(mutex_);
  return callbacks_.size() + waiters_.size();
}

bool HttpClient::AllAnswered() const {
  std::lock_guard lock(mutex_);
  return waiters_.empty() && finished_.size() == callbacks_.size();
}

void HttpClient::Run() {
  auto* multi = static_cast<CURLM*>(multi_);
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    StartQueued();
    int still_running = 0;
    curl_multi_perform(multi, &still_running);
    CollectDone();
    curl_multi_poll(multi, nullptr, 0, kIdlePollMilliseconds, nullptr);
  }
  // Shutting down: nothing in flight is answered, except callers blocked in SendAndWait.
  std::vector<std::unique_ptr<Transfer>> left;
  {
    std::lock_guard lock(mutex_);
    for (auto& t : queued_) left.push_back(std::move(t));
    queued_.clear();
  }
  for (auto& t : running_) {
    curl_multi_remove_handle(multi, t->easy);
    left.push_back(std::move(t));
  }
  running_.clear();
  for (auto& t : left) {
    HttpResponse gone;
    gone.failure = HttpFailure::Other;
    gone.error = "the client shut down";
    Finish(*t, std::move(gone));
  }
}

void HttpClient::StartQueued() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::deque<std::unique_ptr<Transfer>> fresh;
  std::set<RequestId> cancelled;
  {
    std::lock_guard lock(mutex_);
    fresh.swap(queued_);
    cancelled.swap(cancelled_);
  }
  // Cancelled transfers that already run are dropped here; queued ones never start.
  std::erase_if(running_, [&](std::unique_ptr<Transfer>& t) {
    if (!cancelled.contains(t->id)) return false;
    curl_multi_remove_handle(multi, t->easy);
    return true;
  });
  for (auto& t : fresh) {
    if (cancelled.contains(t->id)) continue;
    if (!t->Prepare()) {
      Finish(*t, std::move(t->response));
      continue;
    }
    curl_multi_add_handle(multi, t->easy);
    running_.push_back(std::move(t));
  }
}

void HttpClient::CollectDone() {
  auto* multi = static_cast<CURLM*>(multi_);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    const CURLcode code = msg->data.result;
    auto it = std::find_if(running_.begin(), running_.end(), [easy](auto& t) { return t->easy == easy; });
    if (it == running_.end()) continue;
    std::unique_ptr<Transfer> t = std::move(*it);
    running_.erase(it);
    curl_multi_remove_handle(multi, easy);
    Finish(*t, t->Result(code));
  }
}

void HttpClient::Finish(Transfer& transfer, HttpResponse response) {
  std::lock_guard lock(mutex_);
  const RequestId id = transfer.id;
  for (auto& [wid, slot] : waiters_)
    if (wid == id) {
      *slot = std::move(response);
      waiter_cv_.notify_all();
      return;
    }
  const bool wanted = std::any_of(callbacks_.begin(), callbacks_.end(), [id](auto& c) { return c.first == id; });
  if (wanted) finished_.push_back({id, std::move(response)});
}

}  // namespace services
