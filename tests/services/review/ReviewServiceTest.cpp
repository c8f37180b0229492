// The review flow: a ticket, the sheet the player answers, the errors, and the store page.
#include "services/review/ReviewService.h"

#include "engine/platform/SystemActions.h"
#include "services/ads/AdFixture.h"

namespace {

using services::ReviewError;
using services::ReviewSheetResult;
using services::ReviewTicket;

// Drives the review flow of the hub that the ads fixture provides. A ticket must be asked for
// first and is then spent on showing the sheet; both steps answer through callbacks.
class ReviewTest : public testing_support::AdTest {
 protected:
  services::InAppReview& review() { return hub().review(); }
  // Asks for a ticket, runs frames and returns it, empty when the request failed. An answer that
  // never comes leaves error empty and fails the comparison as well.
  std::optional<ReviewTicket> Request(ReviewError expected = ReviewError::None) {
    std::optional<ReviewError> error;
    std::optional<ReviewTicket> ticket;
    review().RequestReviewFlow([&](ReviewError e, std::optional<ReviewTicket> t) {
      error = e;
      ticket = t;
    });
    EXPECT_FALSE(error) << "answers come in a later frame";
    Frames();
    EXPECT_EQ(error, expected);
    return ticket;
  }
};

TEST_F(ReviewTest, ThePlayersAnswerReachesTheCaller) {
  struct Case {
    std::vector<std::string> taps;
    bool submitted;
    int stars;
  };
  // The last star tapped is the one that counts, so 2 and then 4 submits 4. Leaving with
  // review_not_now drops a chosen star: the third case picks 1 and still reports 0.
  for (const Case& c :
       {Case{{"review_star_5", "review_submit"}, true, 5},
        Case{{"review_star_2", "review_star_4", "review_submit"}, true, 4},
        Case{{"review_submit", "review_star_1", "review_not_now"}, false, 0},  // submit needs a star first
        Case{{"review_not_now"}, false, 0}}) {
    std::optional<ReviewTicket> ticket = Request();
    ASSERT_TRUE(ticket);
    std::optional<ReviewSheetResult> result;
    review().LaunchReviewFlow(*ticket, [&](ReviewError e, const ReviewSheetResult& r) {
      EXPECT_EQ(e, ReviewError::None);
      result = r;
    });
    EXPECT_TRUE(overlay().review_sheet_up());
    for (const std::string& tap : c.taps) Tap(tap);
    ASSERT_TRUE(result) << c.taps.back();
    EXPECT_EQ(result->submitted, c.submitted);
    EXPECT_EQ(result->stars, c.stars);
    EXPECT_FALSE(overlay().review_sheet_up());
    // The game under the sheet never saw a touch.
    EXPECT_TRUE(engine.input().Take().empty());
  }
}

TEST_F(ReviewTest, FailuresComeAsErrorsAndTheStorePageOpensThroughThePlatform) {
  engine.device().set_reachability_override(engine::Reachability::NotReachable);
  EXPECT_FALSE(Request(ReviewError::NoConnection));
  engine.device().set_reachability_override(engine::Reachability::ReachableViaCarrierDataNetwork);
  std::optional<ReviewTicket> ticket = Request();
  ASSERT_TRUE(ticket);
  std::vector<ReviewError> errors;
  auto note = [&](ReviewError e, const ReviewSheetResult&) { errors.push_back(e); };
  review().LaunchReviewFlow(ReviewTicket{999}, note);
  // This launch succeeds and its sheet stays up unanswered, so it adds nothing to errors: four
  // launches leave three entries. The last one gets InvalidTicket and not AlreadyShowing although
  // the sheet is still up, so the ticket is checked first.
  review().LaunchReviewFlow(*ticket, note);
  std::optional<ReviewTicket> second = Request();
  review().LaunchReviewFlow(*second, note);  // one sheet at a time
  review().LaunchReviewFlow(*ticket, note);  // a ticket is good once
  Frames();
  EXPECT_EQ(errors, (std::vector<ReviewError>{ReviewError::InvalidTicket, ReviewError::AlreadyShowing,
                                              ReviewError::InvalidTicket}));

  std::vector<engine::SystemRequest> requests;
  // The request is announced even though OpenStorePage returns false, so it is this subscription
  // that shows where the player would have been sent.
  engine::SystemActions::Of(engine).on_request.Subscribe(
      this, [&](const engine::SystemRequest& r) { requests.push_back(r); });
  EXPECT_FALSE(review().OpenStorePage());  // nothing is launched from a test
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "market://details?id=test.app");
}

}  // namespace
