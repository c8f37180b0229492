// Review flows: a ticket per request, one sheet at a time.
#include "services/review/ReviewService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/SystemActions.h"

namespace services {

// Hands out review tickets and puts the review sheet up for a ticket not yet used. A request
// stores the ticket's id; a launch checks that id, then the overlay, and either queues an error or
// passes the caller's completion to the sheet. Ticket answers and launch errors wait in one queue
// that Pump empties, so they reach the caller after the call that caused them has returned.
std::string_view ReviewErrorName(ReviewError error) {
  switch (error) {
    case ReviewError::None: return "none";
    case ReviewError::NoConnection: return "no connection";
    case ReviewError::InvalidTicket: return "invalid ticket";
    case ReviewError::AlreadyShowing: return "already showing";
  }
  return "none";
}

ReviewService::ReviewService(engine::Engine& engine, ServiceOverlay& overlay, std::string store_page)
    : engine_(engine), overlay_(overlay), store_page_(std::move(store_page)) {}

void ReviewService::RequestReviewFlow(std::function<void(ReviewError, std::optional<ReviewTicket>)> done) {
  const bool online = engine_.device().reachability() != engine::Reachability::NotReachable;
  std::optional<ReviewTicket> ticket;
  // Offline, no id is spent and the ticket stays empty, which the queued answer turns into
  // NoConnection.
  if (online) {
    ticket = ReviewTicket{next_ticket_++};
    open_tickets_.push_back(ticket->id);
  }
  due_.push_back([done = std::move(done), ticket] {
    if (done) done(ticket ? ReviewError::None : ReviewError::NoConnection, ticket);
  });
}

void ReviewService::LaunchReviewFlow(ReviewTicket ticket,
                                     std::function<void(ReviewError, const ReviewSheetResult&)> done) {
  auto fail = [&](ReviewError error) {
    due_.push_back([done = std::move(done), error] {
      if (done) done(error, ReviewSheetResult{});
    });
  };
  auto open = std::find(open_tickets_.begin(), open_tickets_.end(), ticket.id);
  if (open == open_tickets_.end()) return fail(ReviewError::InvalidTicket);
  if (overlay_.review_sheet_up()) return fail(ReviewError::AlreadyShowing);
  // Erased after both checks, so a launch refused as AlreadyShowing leaves its ticket good for
  // another try.
  open_tickets_.erase(open);
  overlay_.ShowReviewSheet("Enjoying MixStage?", [done = std::move(done)](const ReviewSheetResult& result) {
    if (done) done(ReviewError::None, result);
  });
}

bool ReviewService::OpenStorePage() { return engine::SystemActions::Of(engine_).OpenUrl(store_page_); }

void ReviewService::Pump() {
  // Swapped out first: an answer that queues another adds to due_, not to the vector being walked,
  // and that one waits for the next Pump.
  std::vector<std::function<void()>> batch;
  batch.swap(due_);
  for (auto& f : batch) f();
}

}  // namespace services
