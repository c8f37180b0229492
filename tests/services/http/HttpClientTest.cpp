// The HTTP client against a real server on 127.0.0.1: answers, failures, limits, cancelling and
// shutting down with transfers in flight.
#include "services/http/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/LocalHttpServer.h"

namespace {

using services::HttpClient;
using services::HttpFailure;
using services::HttpRequest;
using services::HttpResponse;
using testing_support::LocalHttpServer;
using Clock = std::chrono::steady_clock;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Retry-After", "7");
      res.set_content("{\"a\": 1}", "application/json");
    });
    s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status body", "text/plain");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      server.Hold();
      res.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    // No length announced: the cap must hold while the body streams in.
    s.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        std::string chunk(1000, 'y');
        for (int i = 0; i < 10; ++i) sink.write(chunk.data(), chunk.size());
        sink.done();
        return true;
      });
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Tag") + ":" + req.body, "text/plain");
    });
    server.Start();
  }

  // Polls (as a frame loop would) until `done` holds or `seconds` pass.
  template <class Done>
  bool PollUntil(HttpClient& client, Done done, double seconds = 10) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      // Poll comes before the check, because the callbacks that make done true run inside it.
      client.Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Sends one request and polls for its answer.
  HttpResponse Fetch(HttpRequest request) {
    HttpClient client;
    std::optional<HttpResponse> got;
    client.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
    EXPECT_TRUE(PollUntil(client, [&] { return got.has_value(); }));
    // Without an answer the test has already failed above; the empty response lets the caller's
    // checks go on without reading an unset value.
    return got.value_or(HttpResponse{});
  }

  HttpRequest Get(const std::string& path) {
    HttpRequest r;
    r.url = server.Url(path);
    return r;
  }

  LocalHttpServer server;
};

TEST_F(HttpClientTest, AnswersCarryStatusBodyAndHeadersWhateverTheStatus) {
  struct Case {
    std::string path;
    int status;
    std::string body;
    bool ok;
  };
  for (const Case& c : {Case{"/hello", 200, "{\"a\": 1}", true}, Case{"/status/404", 404, "status body", false},
                        Case{"/status/429", 429, "status body", false}, Case{"/status/500", 500, "status body", false},
                        // Redirects are not followed: the 302 itself is the answer.
                        Case{"/moved", 302, "", false}}) {
    SCOPED_TRACE(c.path);
    HttpResponse r = Fetch(Get(c.path));
    EXPECT_EQ(r.failure, HttpFailure::None) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.ok(), c.ok);
    // An empty expected body means that the body is not compared, as for the redirect.
    if (!c.body.empty()) EXPECT_EQ(r.body, c.body);
  }
  HttpResponse hello = Fetch(Get("/hello"));
  // The odd capitals show that header names are matched without regard to case. A header that is
  // absent gives no value, which differs from an empty one.
  EXPECT_EQ(hello.Header("retry-AFTER"), "7");
  EXPECT_EQ(hello.Header("X-Missing"), std::nullopt);
  EXPECT_EQ(Fetch(Get("/moved")).Header("Location"), "/hello");
}

TEST_F(HttpClientTest, FailuresAreNamedAndCarryNoAnswer) {
  struct Case {
    std::string name;
    HttpRequest request;
    HttpFailure failure;
  };
  HttpRequest slow = Get("/hang");
  slow.timeout_seconds = 0.3;
  HttpRequest refused;
  refused.url = "http://127.0.0.1:" + std::to_string(testing_support::UnusedLocalPort()) + "/x";
  HttpRequest big = Get("/big");
  big.max_response_bytes = 1000;
  HttpRequest stream = Get("/stream");
  stream.max_response_bytes = 2500;
  HttpRequest file;
  file.url = "file:///etc/hostname";
  HttpRequest malformed;
  malformed.url = "http://[::1";
  HttpRequest method = Get("/hello");
  method.method = "DELETE";
  for (const Case& c :
       {Case{"timeout", slow, HttpFailure::Timeout}, Case{"refused", refused, HttpFailure::ConnectFailed},
        Case{"announced too large", big, HttpFailure::TooLarge},
        Case{"streamed too large", stream, HttpFailure::TooLarge},
        Case{"another protocol", file, HttpFailure::BadRequest},
        Case{"malformed address", malformed, HttpFailure::BadRequest},
        Case{"unsupported method", method, HttpFailure::BadRequest}}) {
    SCOPED_TRACE(c.name);
    HttpResponse r = Fetch(c.request);
    EXPECT_EQ(r.failure, c.failure) << r.error;
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.ok());
  }
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
  HttpRequest r = Get("/echo");
  r.method = "POST";
  r.body = "payload";
  r.headers = {"X-Tag: seven", "Content-Type: text/plain"};
  HttpResponse got = Fetch(r);
  EXPECT_EQ(got.status, 200);
  // The reply joins the X-Tag header and the body, so one comparison proves that both arrived.
  EXPECT_EQ(got.body, "seven:payload");
}

TEST_F(HttpClientTest, CallbacksRunOnlyInPollOnThePollingThread) {
  HttpClient client;
  std::atomic<int> calls{0};
  std::thread::id ran_on;
  client.Send(Get("/hello"), [&](const HttpResponse&) {
    ran_on = std::this_thread::get_id();
    ++calls;
  });
  client.Send(Get("/status/500"), [&](const HttpResponse&) { ++calls; });
  // A transfer counts as pending until its callback has run, not just until its answer is in.
  EXPECT_EQ(client.pending(), 2u);
  // Without polling nothing is delivered, however long the answers have been in.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls.load(), 0);
  ASSERT_TRUE(PollUntil(client, [&] { return calls == 2; }));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, CancelledTransfersNeverCallBack) {
  HttpClient client;
  bool hung_called = false;
  const auto hung = client.Send(Get("/hang"), [&](const HttpResponse&) { hung_called = true; });
  // Two quick transfers whose callbacks each cancel the other: whichever runs first stops the other,
  // even when both answers are waiting in the same poll.
  HttpClient::RequestId first = 0, second = 0;
  int ran = 0;
  first = client.Send(Get("/hello"), [&](const HttpResponse&) {
    ++ran;
    client.Cancel(second);
  });
  second = client.Send(Get("/status/404"), [&](const HttpResponse&) {
    ++ran;
    client.Cancel(first);
  });
  client.Cancel(hung);
  client.Cancel(hung);     // twice is harmless
  client.Cancel(9999999);  // as is an unknown id
  // Nothing is delivered without a poll: once both answers are in, one poll hands them over together.
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!client.AllAnswered() && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(client.AllAnswered()) << "the two answers did not come within 30 s";
  EXPECT_EQ(client.Poll(), 1);
  client.Poll();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(hung_called);
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, ShutdownWithATransferHangingReturnsAtOnceWithoutCallingBack) {
  bool called = false;
  const auto start = Clock::now();
  {
    HttpClient client;
    HttpRequest r = Get("/hang");
    r.timeout_seconds = 60;
    client.Send(r, [&](const HttpResponse&) { called = true; });
    // Lets the transfer get under way, so the client is destroyed with a request in flight and not
    // one still to be started.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Poll();
  }
  EXPECT_FALSE(called);
  // The transfer's own timeout is a minute; the destructor does not wait for it.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
}

TEST_F(HttpClientTest, SendAndWaitBlocksForItsOwnAnswer) {
  HttpClient client;
  bool polled = false;
  client.Send(Get("/status/404"), [&](const HttpResponse&) { polled = true; });
  HttpResponse r = client.SendAndWait(Get("/hello"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"a\": 1}");
  // Waiting for one answer must not deliver others, or callbacks would run at a point where the
  // caller does not expect them.
  EXPECT_FALSE(polled);  // the other transfer still waits for Poll
  EXPECT_TRUE(PollUntil(client, [&] { return polled; }));
}

// On the desktop the library is loaded by the first request (the program's own test runs it without
// one and sees it unloaded); one that cannot be loaded answers every request with the reason.
TEST_F(HttpClientTest, ALibraryThatCannotBeUsedFailsEveryRequestSayingWhy) {
  struct Case {
    std::string library;
    std::string why;
  };
  for (const Case& c : {Case{"libmixstage-no-such-http.so.9", "libmixstage-no-such-http.so.9"},
                        Case{"libm.so.6", "it has no curl_global_init"}}) {
    SCOPED_TRACE(c.library);
    HttpClient client(c.library);
    std::vector<HttpResponse> answers;
    for (int i = 0; i < 2; ++i) client.Send(Get("/hello"), [&](const HttpResponse& r) { answers.push_back(r); });
    answers.push_back(client.SendAndWait(Get("/hello")));
    ASSERT_TRUE(PollUntil(client, [&] { return answers.size() == 3; }));
    for (const HttpResponse& r : answers) {
      EXPECT_EQ(r.failure, HttpFailure::Other);
      EXPECT_EQ(r.status, 0);
      EXPECT_NE(r.error.find("HTTP is not available: the library " + c.library + " cannot be used"), std::string::npos)
          << r.error;
      EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    }
    EXPECT_EQ(client.pending(), 0u);
  }
}

}  // namespace
