// The review flow of the desktop, the browser and the simulator (the game sees InAppReview): a
// request answers in a later frame with a ticket (or an error without a network connection), and
// launching the flow shows the review sheet over the game; its completion carries what the player
// did. The store page, the fallback, opens through the platform's address opener. Frame loop only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/overlay/ServiceOverlay.h"
#include "services/review/InAppReview.h"

namespace engine {
class Engine;
}

namespace services {

class ReviewService final : public InAppReview {
 public:
  ReviewService(engine::Engine& engine, ServiceOverlay& overlay, std::string store_page);

  void RequestReviewFlow(std::function<void(ReviewError, std::optional<ReviewTicket>)> done) override;
  // Shows the sheet; `done` runs when the player closes it (or at once, in a later frame, with an error).
  void LaunchReviewFlow(ReviewTicket ticket, std::function<void(ReviewError, const ReviewSheetResult&)> done) override;
  // Opens the store page; false when it could not be opened.
  bool OpenStorePage() override;
  const std::string& store_page() const override { return store_page_; }

  // Runs the answers queued since the last frame.
  void Pump();

 private:
  engine::Engine& engine_;
  ServiceOverlay& overlay_;
  std::string store_page_;
  uint64_t next_ticket_ = 1;
  std::vector<uint64_t> open_tickets_;
  std::vector<std::function<void()>> due_;
};

}  // namespace services
