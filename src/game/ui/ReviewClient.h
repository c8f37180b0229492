// Asks the platform's in-app review service for a review: a flow is requested, then launched with
// the ticket it answered; when either fails the application's store page opens instead.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "services/review/InAppReview.h"

class ReviewClient : public engine::Component {
  MIXSTAGE_COMPONENT(ReviewClient, "ReviewClient")
 public:
  // The review service of this run, taken on each request.
  services::InAppReview* reviewManager = nullptr;
  // The ticket of the flow being launched; none between requests.
  std::optional<services::ReviewTicket> playReviewInfo;

  // Starts one review request as a frame task.
  void StartRequestReview();

  void Fields(engine::FieldVisitor& visitor) override;

 private:
  engine::Task RequestReview();
};
