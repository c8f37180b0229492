// The worker drives every transfer through one curl multi handle and sleeps in curl_multi_poll, which
// Send, Cancel and shutdown interrupt with curl_multi_wakeup. Callbacks never run on the worker.
// libcurl is reached through dlopen, not linked: the library and its dependencies cost every start
// (even `mixstage --help`) a few milliseconds of loading and relocation, and most runs make no request.
#include "services/http/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#ifndef MIXSTAGE_CURL_LIBRARY
// A build may define another name beforehand. HttpClient's default constructor passes this one on,
// and LoadCurl hands it to dlopen.
#define MIXSTAGE_CURL_LIBRARY "libcurl.so.4"
#endif

namespace services {
namespace {

// Longest a worker sleeps without a wake-up; curl wakes it earlier for its own timers.
constexpr int kIdlePollMilliseconds = 1000;

// The libcurl calls the client makes, from the loaded library.
struct CurlApi {
  // decltype takes the exact signatures from the curl header without referring to the functions
  // themselves, so nothing here makes the linker ask for libcurl. Every member must also have its
  // Bind call in LoadCurl, or it would stay null.
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  // Variadic in curl, and called through a pointer it has none of the header's type checks: each
  // value must be passed at the width curl reads, hence 0L, Milliseconds returning long and the
  // curl_off_t casts.
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// The && chain in LoadCurl stops at the first name that is absent, so the error tells of that one,
// for instance "it has no curl_multi_poll".
template <class Function>
bool Bind(void* library, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function) error = std::string("it has no ") + name;
  return function != nullptr;
}

// The library by its name, loaded and initialised once per process (curl_global_init is not to be
// repeated, nor undone while another client may still run); null, with the reason, when it cannot be
// used. Any thread.
const CurlApi* LoadCurl(const std::string& name, std::string& error) {
  // After the first attempt one of the two is set: the table when the library works, otherwise the
  // reason it does not.
  struct Loaded {
    std::unique_ptr<CurlApi> api;
    std::string error;
  };
  // Held through loading and initialisation, so a second thread asking for the same library waits
  // and then gets the finished entry. Send and SendAndWait come here already holding their
  // client's mutex_; nothing under this lock may take that one.
  static std::mutex mutex;
  static std::map<std::string, Loaded> loaded;
  std::lock_guard lock(mutex);
  // A failure is kept like a success: a name that did not load is not tried again in this process.
  // The table is on the heap and its entry is not erased, so the returned pointer stays good when
  // other names are added.
  auto [it, fresh] = loaded.try_emplace(name);
  if (fresh) {
    // Kept open for the rest of the run: curl's global state lives in it.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto api = std::make_unique<CurlApi>();
    std::string why;
    if (!library) {
      const char* text = dlerror();
      why = text ? text : "it cannot be opened";
    } else if (Bind(library, "curl_global_init", api->global_init, why) &&
               Bind(library, "curl_multi_init", api->multi_init, why) &&
               Bind(library, "curl_multi_cleanup", api->multi_cleanup, why) &&
               Bind(library, "curl_multi_wakeup", api->multi_wakeup, why) &&
               Bind(library, "curl_multi_perform", api->multi_perform, why) &&
               Bind(library, "curl_multi_poll", api->multi_poll, why) &&
               Bind(library, "curl_multi_add_handle", api->multi_add_handle, why) &&
               Bind(library, "curl_multi_remove_handle", api->multi_remove_handle, why) &&
               Bind(library, "curl_multi_info_read", api->multi_info_read, why) &&
               Bind(library, "curl_easy_init", api->easy_init, why) &&
               Bind(library, "curl_easy_cleanup", api->easy_cleanup, why) &&
               Bind(library, "curl_easy_setopt", api->easy_setopt, why) &&
               Bind(library, "curl_easy_getinfo", api->easy_getinfo, why) &&
               Bind(library, "curl_easy_strerror", api->easy_strerror, why) &&
               Bind(library, "curl_slist_append", api->slist_append, why) &&
               Bind(library, "curl_slist_free_all", api->slist_free_all, why)) {
      // global_init runs once every function is bound. The table moves into the entry only on
      // CURLE_OK, so the else branch can still use it to put the code into words.
      if (CURLcode code = api->global_init(CURL_GLOBAL_DEFAULT); code == CURLE_OK) it->second.api = std::move(api);
      else why = std::string("it does not start: ") + api->easy_strerror(code);
    }
    if (!it->second.api)
      it->second.error = "HTTP is not available: the library " + name + " cannot be used (" + why + ")";
  }
  // Also set on success, where it empties whatever the caller's string held.
  error = it->second.error;
  return it->second.api.get();
}

// Zero, negative and NaN all fail the comparison and give 1 ms, because curl takes a timeout of 0
// to mean its default rather than "at once". The cap of 86400000 ms, one day, keeps the cast in
// range where long has 32 bits. 2.5 seconds gives 2500.
long Milliseconds(double seconds) {
  if (!(seconds > 0)) return 1;
  return long(std::min(seconds * 1000.0, 86400000.0));
}

// std::tolower is undefined for negative values, so each char goes through unsigned char first.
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

// too_large is asked first: when OnBody aborts a transfer curl reports a write error, which would
// end up as Other. An HTTP error status such as 404 is still CURLE_OK here, so it counts as an
// answer, not a failure.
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

// The answer to a request made while the library cannot be used.
HttpResponse Unavailable(const std::string& why) {
  HttpResponse out;
  out.failure = HttpFailure::Other;
  out.error = why;
  return out;
}

}  // namespace

// One transfer and the curl state it owns.
struct HttpClient::Transfer {
  // The destructor uses it only when a handle or header list exists, so a transfer dropped from
  // the queue before Prepare may leave it null.
  const CurlApi* curl = nullptr;  // set by the worker before Prepare
  RequestId id = 0;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  HttpResponse response;
  bool too_large = false;
  // curl writes here while the transfer runs, and the callbacks get the Transfer's own address. It
  // must therefore stay in one place, which is why it is passed around by unique_ptr.
  char error[CURL_ERROR_SIZE] = {};

  // The handle goes before the header list it refers to. A handle that was added to the multi
  // handle must have been removed from it by now; StartQueued, CollectDone and Run each do that
  // first.
  ~Transfer() {
    if (easy) curl->easy_cleanup(easy);
    if (header_list) curl->slist_free_all(header_list);
  }

  // Called on the worker for each piece of the body. The limit is inclusive: with a limit of 10
  // and 8 bytes held, a piece of 2 is taken, and one more byte then aborts. This also covers
  // answers that do not announce their length.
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

  // curl calls this once for each header line, the status line and the closing blank line
  // included. It must return the full count even for lines it skips, as any other value aborts the
  // transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      t->response.headers.clear();  // an interim answer (100 Continue) came first
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      // Split at the first colon only: "Date: Mon 10:20:30" becomes "date" and "Mon 10:20:30".
      // Trimming also removes the line ending. A repeated header keeps one entry for each time it
      // came, in order.
      t->response.headers.emplace_back(Lower(Trimmed(line.substr(0, colon))), Trimmed(line.substr(colon + 1)));
    }
    return n;
  }

  // Configures the easy handle; false (with the failure in `response`) when the request cannot be sent.
  bool Prepare() {
    // The comparison is case-sensitive, so "get" is refused. Nothing has been created yet, which
    // leaves the destructor nothing to free.
    if (request.method != "GET" && request.method != "POST") {
      response.failure = HttpFailure::BadRequest;
      response.error = "unsupported method " + request.method;
      return false;
    }
    easy = curl->easy_init();
    if (!easy) {
      response.failure = HttpFailure::Other;
      response.error = "cannot create a transfer";
      return false;
    }
    curl->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is handed to the caller as it came, with its 3xx status and location header.
    curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Covers the whole transfer, connecting included, so a longer connect timeout has no effect.
    curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeout_seconds));
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.connect_timeout_seconds));
    // Lets curl refuse at once when the announced length is over the limit; OnBody counts what
    // really arrives.
    curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_response_bytes));
    curl->easy_setopt(easy, CURLOPT_USERAGENT, "MixStage");
    curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl->easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl->easy_setopt(easy, CURLOPT_PRIVATE, this);
    for (const std::string& h : request.headers) header_list = curl->slist_append(header_list, h.c_str());
    if (header_list) curl->easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);
    if (request.method == "POST") {
      // The size must be set before COPYPOSTFIELDS, which copies that many bytes there and then.
      // Without it curl would measure the body with strlen and cut it at the first zero byte.
      curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      curl->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    return true;
  }

  // The finished transfer's answer or failure.
  HttpResponse Result(CURLcode code) {
    // Moves the response out, so it can be called once for a transfer.
    HttpResponse out = std::move(response);
    out.failure = FailureOf(code, too_large);
    if (out.failure == HttpFailure::None) {
      // curl writes a long through this pointer; a narrower variable would be overrun.
      long status = 0;
      curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      out.status = int(status);
      return out;
    }
    // A transfer may fail after part of the answer came; neither the status nor the partial body
    // is passed on.
    out.status = 0;
    out.body.clear();
    if (out.failure == HttpFailure::TooLarge)
      out.error = "the answer is larger than " + std::to_string(request.max_response_bytes) + " bytes";
    else out.error = error[0] ? Trimmed(error) : curl->easy_strerror(code);
    return out;
  }
};

HttpClient::HttpClient() : HttpClient(MIXSTAGE_CURL_LIBRARY) {}

HttpClient::HttpClient(std::string library) : library_(std::move(library)) {}

// The worker is woken so that it need not sleep out its poll, and joined before the multi handle
// it uses is freed. By then Run has removed and destroyed the remaining transfers.
HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (!worker_.joinable()) return;  // never started: nothing was loaded
  const auto* curl = static_cast<const CurlApi*>(curl_);
  curl->multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl->multi_cleanup(static_cast<CURLM*>(multi_));
}

// Call with mutex_ held. The first request loads the library and starts the thread; a failure is
// remembered in unavailable_ and answers all later requests.
bool HttpClient::Started() {
  if (worker_.joinable()) return true;
  if (!unavailable_.empty()) return false;
  std::string why;
  const CurlApi* curl = LoadCurl(library_, why);
  CURLM* multi = curl ? curl->multi_init() : nullptr;
  if (!multi) {
    unavailable_ = curl ? "HTTP is not available: the library " + library_ + " cannot make a transfer handle" : why;
    return false;
  }
  curl_ = curl;
  multi_ = multi;
  // curl_ and multi_ are set before the thread exists, so Run may read them without the lock. The
  // worker's first step needs mutex_, so it waits until the caller has queued its request.
  worker_ = std::thread([this] { Run(); });
  return true;
}

// Wakes the worker, when there is one, to look at the queue again. Any thread, without mutex_ held
// (curl_multi_wakeup is safe from any thread, the worker's lock is not needed for it).
void HttpClient::Wake() {
  // mutex_ is taken here to copy the pointers, so a caller still holding it would deadlock. A
  // wake-up sent while the worker is not yet in multi_poll makes its next poll return at once, so
  // none is lost.
  const CurlApi* curl;
  void* multi;
  {
    std::lock_guard lock(mutex_);
    curl = static_cast<const CurlApi*>(curl_);
    multi = multi_;
  }
  if (curl) curl->multi_wakeup(static_cast<CURLM*>(multi));
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  RequestId id = 0;
  {
    std::lock_guard lock(mutex_);
    // SendAndWait draws from the same counter, so an id belongs to either a callback or a waiter,
    // not both.
    id = next_id_++;
    callbacks_.emplace_back(id, std::move(done));
    if (!Started()) {
      // Answered in the next Poll, as every failure is.
      finished_.push_back({id, Unavailable(unavailable_)});
      return id;
    }
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    queued_.push_back(std::move(t));
  }
  Wake();
  return id;
}

void HttpClient::Cancel(RequestId id) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [id](auto& c) { return c.first == id; });
    if (it == callbacks_.end()) return;
    callbacks_.erase(it);
    // An answer that was ready but not yet polled goes too; AllAnswered relies on each entry in
    // finished_ having its callback.
    std::erase_if(finished_, [id](const Finished& f) { return f.id == id; });
    cancelled_.insert(id);  // the worker drops the transfer if it still runs
  }
  Wake();
}

// Runs callbacks on the calling thread with mutex_ released, so they may call Send or Cancel.
// Answers that arrive meanwhile wait for the next Poll.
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
      // Removed before it runs: pending() no longer counts it, and cancelling its own id from
      // inside does nothing.
      callbacks_.erase(it);
    }
    if (done) done(f.response);
    ++ran;
  }
  return ran;
}

// Blocks the caller until the worker fills its slot, without any Poll.
HttpResponse HttpClient::SendAndWait(HttpRequest request) {
  auto slot = std::make_shared<std::optional<HttpResponse>>();
  std::unique_lock lock(mutex_);
  // Once the worker has emptied the queue for the last time, a request added to it would wait
  // forever.
  if (stopping_) {
    HttpResponse gone;
    gone.failure = HttpFailure::Other;
    gone.error = "the client shut down";
    return gone;
  }
  if (!Started()) return Unavailable(unavailable_);
  const RequestId id = next_id_++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->request = std::move(request);
  queued_.push_back(std::move(t));
  waiters_.emplace_back(id, slot);
  // Wake locks mutex_ itself. The answer may come before the lock is retaken; the wait below then
  // sees the filled slot and returns at once.
  lock.unlock();
  Wake();
  lock.lock();
  waiter_cv_.wait(lock, [&] { return slot->has_value(); });
  std::erase_if(waiters_, [id](auto& w) { return w.first == id; });
  return std::move(**slot);
}

size_t HttpClient::pending() const {
  std::lock_guard lock(mutex_);
  return callbacks_.size() + waiters_.size();
}

// Each finished answer has a callback still registered, so equal counts mean that no request is
// under way: 3 callbacks with 2 answers gives false, none of either gives true.
bool HttpClient::AllAnswered() const {
  std::lock_guard lock(mutex_);
  return waiters_.empty() && finished_.size() == callbacks_.size();
}

void HttpClient::Run() {
  const auto* curl = static_cast<const CurlApi*>(curl_);
  auto* multi = static_cast<CURLM*>(multi_);
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    // Queued requests join before multi_perform so that they start in this pass, and finished ones
    // are collected before the poll so that no answer waits out the sleep.
    StartQueued();
    int still_running = 0;
    curl->multi_perform(multi, &still_running);
    CollectDone();
    curl->multi_poll(multi, nullptr, 0, kIdlePollMilliseconds, nullptr);
  }
  // Shutting down: nothing in flight is answered, except callers blocked in SendAndWait.
  std::vector<std::unique_ptr<Transfer>> left;
  {
    std::lock_guard lock(mutex_);
    for (auto& t : queued_) left.push_back(std::move(t));
    queued_.clear();
  }
  // running_ is touched by the worker alone and needs no lock.
  for (auto& t : running_) {
    curl->multi_remove_handle(multi, t->easy);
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
  const auto* curl = static_cast<const CurlApi*>(curl_);
  auto* multi = static_cast<CURLM*>(multi_);
  std::deque<std::unique_ptr<Transfer>> fresh;
  std::set<RequestId> cancelled;
  {
    // Both are taken under one lock. Cancel can only follow its Send, so a cancelled id is in this
    // batch, already running or finished, and the set can be dropped afterwards.
    std::lock_guard lock(mutex_);
    fresh.swap(queued_);
    cancelled.swap(cancelled_);
  }
  // Cancelled transfers that already run are dropped here; queued ones never start.
  std::erase_if(running_, [&](std::unique_ptr<Transfer>& t) {
    if (!cancelled.contains(t->id)) return false;
    curl->multi_remove_handle(multi, t->easy);
    return true;
  });
  for (auto& t : fresh) {
    if (cancelled.contains(t->id)) continue;
    t->curl = curl;
    if (!t->Prepare()) {
      Finish(*t, std::move(t->response));
      continue;
    }
    curl->multi_add_handle(multi, t->easy);
    running_.push_back(std::move(t));
  }
}

void HttpClient::CollectDone() {
  const auto* curl = static_cast<const CurlApi*>(curl_);
  auto* multi = static_cast<CURLM*>(multi_);
  int left = 0;
  while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Copied out first, because removing the handle below makes msg invalid.
    CURL* easy = msg->easy_handle;
    const CURLcode code = msg->data.result;
    auto it = std::find_if(running_.begin(), running_.end(), [easy](auto& t) { return t->easy == easy; });
    if (it == running_.end()) continue;
    std::unique_ptr<Transfer> t = std::move(*it);
    running_.erase(it);
    curl->multi_remove_handle(multi, easy);
    Finish(*t, t->Result(code));
  }
}

// Takes mutex_, so the worker must not hold it when calling. A blocked SendAndWait gets its answer
// directly; otherwise it is queued for Poll, unless the callback was cancelled in the meantime,
// when it is dropped.
void HttpClient::Finish(Transfer& transfer, HttpResponse response) {
  std::lock_guard lock(mutex_);
  const RequestId id = transfer.id;
  for (auto& [wid, slot] : waiters_)
    if (wid == id) {
      *slot = std::move(response);
      // All waiters share one condition variable, so every one is woken and checks its own slot.
      waiter_cv_.notify_all();
      return;
    }
  const bool wanted = std::any_of(callbacks_.begin(), callbacks_.end(), [id](auto& c) { return c.first == id; });
  if (wanted) finished_.push_back({id, std::move(response)});
}

}  // namespace services
