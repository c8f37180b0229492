// The in-app review flow as the game sees it: ask for a flow, launch it, learn how it ended; the
// store page is the fallback. The desktop, the browser and the simulator show their own review sheet
// over the game (ReviewService); a phone binding asks the store's review API, which, like ours, may
// show nothing and says nothing of what the player chose. Frame loop only; every answer comes in a
// later frame, never inside the call, and every failure is a ReviewError, never a throw.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class ReviewError { None, NoConnection, InvalidTicket, AlreadyShowing };

std::string_view ReviewErrorName(ReviewError error);

// One review flow, good for one launch.
struct ReviewTicket {
  uint64_t id = 0;
};

// The review sheet's answer, where the platform tells it (a phone's store does not: "not now").
struct ReviewSheetResult {
  bool submitted = false;  // "Submit" (false: "Not now")
  int stars = 0;           // 1 to 5 when submitted
};

class InAppReview {
 public:
  virtual ~InAppReview() = default;
  // A ticket for one launch, or an error (no network connection).
  virtual void RequestReviewFlow(std::function<void(ReviewError, std::optional<ReviewTicket>)> done) = 0;
  // Shows the flow; `done` runs when the player has finished with it (or with an error: a ticket used
  // or unknown, a flow already up).
  virtual void LaunchReviewFlow(ReviewTicket ticket,
                                std::function<void(ReviewError, const ReviewSheetResult&)> done) = 0;
  // Opens the store page; false when it could not be opened.
  virtual bool OpenStorePage() = 0;
  // The store page's address (the application is named by it).
  virtual const std::string& store_page() const = 0;
};

}  // namespace services
