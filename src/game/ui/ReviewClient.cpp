/*
 * Requests a review ticket, launches the review sheet with it, and opens the store page if either
 * step fails. RequestReview is a task: each service callback fills an Answer, and the task waits
 * for its arrived flag before going on.
 */
#include "game/ui/ReviewClient.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/ServiceHub.h"

namespace {

// One answer of the service, filled in when it arrives.
struct Answer {
  bool arrived = false;
  services::ReviewError error = services::ReviewError::None;
  std::optional<services::ReviewTicket> ticket;
};

}  // namespace

void ReviewClient::Fields(engine::FieldVisitor& visitor) {
  // The visitor gets local flags, so it sees whether each member is set, and nothing it writes
  // reaches the members.
  bool requesting = reviewManager != nullptr;
  visitor.Field("reviewManager", requesting);
  bool ticket = playReviewInfo.has_value();
  visitor.Field("playReviewInfo", ticket);
}

void ReviewClient::StartRequestReview() { StartTask(RequestReview()); }

engine::Task ReviewClient::RequestReview() {
  reviewManager = &services::ServiceHub::Of(engine()).review();
  services::InAppReview* service = reviewManager;
  // Shared with the callback, so an answer that comes after the task has ended still has somewhere
  // to land.
  auto request = std::make_shared<Answer>();
  service->RequestReviewFlow([request](services::ReviewError error, std::optional<services::ReviewTicket> ticket) {
    request->arrived = true;
    request->error = error;
    request->ticket = ticket;
  });
  co_await engine::WaitUntil([request] { return request->arrived; });
  // A missing ticket counts as a failure even without an error, since the launch dereferences it.
  if (request->error != services::ReviewError::None || !request->ticket) {
    engine::Log::Info("Review request failed (" + std::string(services::ReviewErrorName(request->error)) +
                      "); opening the store page");
    service->OpenStorePage();
    co_return;
  }
  playReviewInfo = request->ticket;
  auto launch = std::make_shared<Answer>();
  service->LaunchReviewFlow(*playReviewInfo, [launch](services::ReviewError error, const services::ReviewSheetResult&) {
    launch->arrived = true;
    launch->error = error;
  });
  co_await engine::WaitUntil([launch] { return launch->arrived; });
  // Cleared before the error check, so a used ticket is dropped on both outcomes.
  playReviewInfo.reset();
  if (launch->error != services::ReviewError::None) {
    engine::Log::Info("Review flow failed (" + std::string(services::ReviewErrorName(launch->error)) +
                      "); opening the store page");
    service->OpenStorePage();
    co_return;
  }
  co_await engine::NextFrame();
}
