// The browser's HTTP client: each transfer is one of the browser's own requests (emscripten's fetch),
// whose answer arrives on the page's only thread between frames and waits for Poll like the desktop
// client's. What differs is the browser's to decide: it follows redirects itself, it refuses answers
// from servers that do not allow this page (CORS: such a failure reads as "connect failed"), and it
// cannot be waited on, so SendAndWait answers with a failure at once.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "services/http/HttpClient.h"

namespace services {
namespace {

std::string Trimmed(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The answer's header lines ("name: value\r\n" each), names in lower case, in order.
std::vector<std::pair<std::string, std::string>> HeadersOf(emscripten_fetch_t* fetch) {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return out;
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
  text.resize(std::strlen(text.c_str()));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0)
      out.emplace_back(Lower(Trimmed(line.substr(0, colon))), Trimmed(line.substr(colon + 1)));
    at = end + 1;
  }
  return out;
}

}  // namespace

// One browser request and what it needs kept alive while it runs.
struct HttpClient::Transfer {
  HttpClient* client = nullptr;
  RequestId id = 0;
  HttpRequest request;
  emscripten_fetch_t* fetch = nullptr;
  std::vector<std::string> header_text;      // names and values, in pairs
  std::vector<const char*> header_pointers;  // into header_text, ending in null
  std::chrono::steady_clock::time_point started;
  bool closing = false;  // cancelled or shutting down: its callbacks do nothing

  // Both ends of a request come here: an answer of any status, or none (the status is 0).
  static void Done(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (!t || t->closing) return;
    HttpResponse response = t->Answer(fetch);
    t->closing = true;
    t->fetch = nullptr;
    emscripten_fetch_close(fetch);
    t->client->Finish(*t, std::move(response));
    HttpClient* client = t->client;
    std::erase_if(client->running_, [t](const std::unique_ptr<Transfer>& r) { return r.get() == t; });
  }

  HttpResponse Answer(emscripten_fetch_t* fetch) const {
    HttpResponse out;
    // An answer of any status came when the browser has a status for it; a failed request has none.
    if (fetch->status == 0) {
      const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (waited >= request.timeout_seconds * 0.99) {
        out.failure = HttpFailure::Timeout;
        out.error = "no answer within " + std::to_string(int(request.timeout_seconds)) + " s";
      } else {
        out.failure = HttpFailure::ConnectFailed;
        out.error = "the browser could not reach the server, or the server does not allow this page";
      }
      return out;
    }
    if (fetch->numBytes > request.max_response_bytes) {
      out.failure = HttpFailure::TooLarge;
      out.error = "the answer is larger than " + std::to_string(request.max_response_bytes) + " bytes";
      return out;
    }
    out.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0) out.body.assign(fetch->data, size_t(fetch->numBytes));
    out.headers = HeadersOf(fetch);
    return out;
  }

  // Starts the request; false (with the failure in `response`) when it cannot be sent.
  bool Start(HttpResponse& response) {
    if (request.method != "GET" && request.method != "POST") {
      response.failure = HttpFailure::BadRequest;
      response.error = "unsupported method " + request.method;
      return false;
    }
    if (!request.url.starts_with("http://") && !request.url.starts_with("https://")) {
      response.failure = HttpFailure::BadRequest;
      response.error = "only http and https addresses are fetched";
      return false;
    }
    for (const std::string& h : request.headers) {
      const size_t colon = h.find(':');
      if (colon == std::string::npos || colon == 0) continue;
      header_text.push_back(Trimmed(std::string_view(h).substr(0, colon)));
      header_text.push_back(Trimmed(std::string_view(h).substr(colon + 1)));
    }
    for (const std::string& text : header_text) header_pointers.push_back(text.c_str());
    header_pointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, request.method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = &Transfer::Done;
    attr.onerror = &Transfer::Done;
    attr.userData = this;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, request.timeout_seconds * 1000));
    attr.requestHeaders = header_pointers.data();
    if (request.method == "POST") {
      attr.requestData = request.body.data();
      attr.requestDataSize = request.body.size();
    }
    started = std::chrono::steady_clock::now();
    fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch) {
      response.failure = HttpFailure::Other;
      response.error = "the browser refused the request";
      return false;
    }
    return true;
  }

  void Close() {
    closing = true;
    if (fetch) emscripten_fetch_close(fetch);
    fetch = nullptr;
  }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  stopping_ = true;
  multi_ = nullptr;  // the desktop client's transfer handle; the browser has none
  for (auto& t : running_) t->Close();
  running_.clear();
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  const RequestId id = next_id_++;
  auto t = std::make_unique<Transfer>();
  t->client = this;
  t->id = id;
  t->request = std::move(request);
  callbacks_.emplace_back(id, std::move(done));
  HttpResponse refused;
  if (!t->Start(refused)) {
    Finish(*t, std::move(refused));
    return id;
  }
  running_.push_back(std::move(t));
  return id;
}

void HttpClient::Cancel(RequestId id) {
  auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [id](auto& c) { return c.first == id; });
  if (it == callbacks_.end()) return;
  callbacks_.erase(it);
  std::erase_if(finished_, [id](const Finished& f) { return f.id == id; });
  std::erase_if(running_, [id](std::unique_ptr<Transfer>& t) {
    if (t->id != id) return false;
    t->Close();
    return true;
  });
}

int HttpClient::Poll() {
  std::vector<Finished> batch;
  batch.swap(finished_);
  int ran = 0;
  for (Finished& f : batch) {
    // Looked up one at a time: a callback may cancel a transfer later in this batch.
    auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [&](auto& c) { return c.first == f.id; });
    if (it == callbacks_.end()) continue;
    Callback done = std::move(it->second);
    callbacks_.erase(it);
    if (done) done(f.response);
    ++ran;
  }
  return ran;
}

HttpResponse HttpClient::SendAndWait(HttpRequest) {
  HttpResponse refused;
  refused.failure = HttpFailure::Other;
  refused.error = "a page cannot wait for an answer; send it and poll instead";
  return refused;
}

size_t HttpClient::pending() const { return callbacks_.size(); }

bool HttpClient::AllAnswered() const { return finished_.size() == callbacks_.size(); }

void HttpClient::Finish(Transfer& transfer, HttpResponse response) {
  const RequestId id = transfer.id;
  const bool wanted = std::any_of(callbacks_.begin(), callbacks_.end(), [id](auto& c) { return c.first == id; });
  if (wanted) finished_.push_back({id, std::move(response)});
}

// The desktop client's worker loop; the browser runs every request itself.
void HttpClient::Run() {}
void HttpClient::StartQueued() {}
void HttpClient::CollectDone() {}

}  // namespace services
