// A small HTTP client over libcurl. Transfers run on one worker thread of the client's own (a curl
// multi handle); their results wait until the owner calls Poll, which runs the callbacks on the
// owner's thread (the frame loop), so a slow or hanging server never holds up a frame. Redirects are
// not followed, only http and https are spoken, and every answer is capped in time and size.
// On the desktop, libcurl (and the TLS, Kerberos and LDAP libraries it pulls in) is loaded, and the
// worker started, by the first request: a run that makes none never loads them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace services {

// Why a transfer brought no answer.
enum class HttpFailure {
  None,           // an answer came (any status)
  BadRequest,     // the address or the request cannot be sent (malformed, another protocol)
  ConnectFailed,  // the host is unknown or refused the connection
  Timeout,        // no complete answer within the time allowed
  TooLarge,       // the answer grew past the size allowed
  Other,          // any other transport error
};

std::string_view HttpFailureName(HttpFailure failure);

struct HttpRequest {
  std::string url;
  std::string method = "GET";        // "GET" or "POST"
  std::string body;                  // sent with POST
  std::vector<std::string> headers;  // "Name: value" lines
  double timeout_seconds = 10;       // the whole transfer
  double connect_timeout_seconds = 5;
  size_t max_response_bytes = size_t(1) << 20;
};

struct HttpResponse {
  HttpFailure failure = HttpFailure::None;
  std::string error;  // one line when failure is not None; never holds the address
  int status = 0;     // the HTTP status; 0 when no answer came
  std::string body;
  // Header names in lower case, in the order they came.
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of that name (any case), or nothing.
  std::optional<std::string> Header(std::string_view name) const;
  // An answer with a 2xx status.
  bool ok() const { return failure == HttpFailure::None && status >= 200 && status < 300; }
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  using RequestId = uint64_t;

  // Starts nothing: the first request loads the HTTP library and starts the worker thread.
  HttpClient();
  // Desktop: loads `library` (a file name or path for dlopen) instead of the libcurl found when the
  // program was built. A library that cannot be loaded fails every request, saying why.
  explicit HttpClient(std::string library);
  // Aborts every transfer in flight (their callbacks never run) and joins the worker.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a transfer; `done` runs in a later Poll on the polling thread, exactly once unless the
  // transfer is cancelled first. Ids are never 0.
  RequestId Send(HttpRequest request, Callback done);
  // Drops a transfer: its callback never runs. Harmless for finished or unknown ids.
  void Cancel(RequestId id);
  // Runs the callbacks of every transfer finished since the last call, in the order they finished.
  // Returns how many ran.
  int Poll();
  // Sends and blocks the calling thread until the answer is in (for tools, not for the frame loop).
  HttpResponse SendAndWait(HttpRequest request);
  // Transfers started and not yet handed to Poll (or to SendAndWait).
  size_t pending() const;
  // Whether every transfer started has its answer waiting for Poll (nothing is on the wire).
  bool AllAnswered() const;

 private:
  struct Transfer;
  struct Finished {
    RequestId id;
    HttpResponse response;
  };
  // Loads the library and starts the worker on the first request; false (with the reason in
  // unavailable_) when the library cannot be used. Called with mutex_ held.
  bool Started();
  void Wake();
  void Run();
  void StartQueued();
  void CollectDone();
  void Finish(Transfer& transfer, HttpResponse response);

  // Desktop: set once, under mutex_, by the first request (Started), before the worker starts.
  const void* curl_ = nullptr;  // the loaded library's calls
  void* multi_ = nullptr;       // CURLM*, touched by the worker (and curl_multi_wakeup from any thread)
  std::thread worker_;
  std::string library_;  // what dlopen loads

  mutable std::mutex mutex_;  // guards everything below (and the start of multi_ and worker_)
  bool stopping_ = false;
  std::string unavailable_;  // why the library cannot be used, once a request found out
  RequestId next_id_ = 1;
  std::deque<std::unique_ptr<Transfer>> queued_;  // sent, not yet picked up by the worker
  std::set<RequestId> cancelled_;
  std::vector<Finished> finished_;  // waiting for Poll
  std::vector<std::pair<RequestId, Callback>> callbacks_;
  std::vector<std::pair<RequestId, std::shared_ptr<std::optional<HttpResponse>>>> waiters_;
  std::condition_variable waiter_cv_;

  // Worker thread only.
  std::vector<std::unique_ptr<Transfer>> running_;
};

}  // namespace services
