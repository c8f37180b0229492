// What the online services show over the game, above every UI layer: advertisement views (banner,
// MREC, collapsible banner, full-screen interstitial, rewarded and app-open), toasts and the review
// sheet. It draws them through the renderer's overlay hook and takes the touches that land on them
// before the game's event system sees them, and every key while a full-screen view or the sheet is
// up. While a full-screen view is up the application is paused, as when an advertisement's activity
// covers the game on a phone; with device_pause its frames stop too. The return comes when the view
// has gone, a drawn moment later.
//
// Threads: frame loop only. The ad networks decide on their own threads and change views here
// through the frame loop.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/render/Overlay.h"
#include "services/ads/AdTypes.h"
#include "services/ads/Creatives.h"
#include "services/review/InAppReview.h"
#include "services/toasts/Toasts.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace services {

using AdViewId = int;

// One advertisement view. Networks fill it in; the player's actions come back through the callbacks,
// on the frame loop.
struct AdView {
  AdNetworkKind network = AdNetworkKind::Mediation;
  AdFormat format = AdFormat::Banner;
  std::string unit, placement;
  Creative creative;
  AdPosition position = AdPosition::BottomCenter;
  bool visible = false;   // the caller asked for it to show
  bool filled = false;    // an advertisement is in it (an empty banner draws nothing)
  bool expanded = false;  // a collapsible banner's large state
  engine::Color background{1, 1, 1, 0};
  float width_px = 0;   // a banner's width; 0: its natural 320 dp
  float height_dp = 0;  // a collapsible banner's strip; 0: 50 dp
  // Full-screen views.
  double shown_at = 0;        // real time it came up
  double close_seconds = 0;   // countdown shown until the close button works
  bool closable = false;      // the close button works
  double reward_seconds = 0;  // rewarded: countdown to the reward
  bool rewarded = false;      // the reward was granted
  std::function<void()> on_click, on_close, on_expand, on_collapse;
};

class ServiceOverlay final : public Toasts {
 public:
  ServiceOverlay(engine::Engine& engine, CreativeBook creatives);
  ~ServiceOverlay() override;
  ServiceOverlay(const ServiceOverlay&) = delete;
  ServiceOverlay& operator=(const ServiceOverlay&) = delete;

  const CreativeBook& creatives() const { return creatives_; }
  // Pixels per density-independent pixel: the screen's short side is 360 dp.
  float dp() const;
  // The screen's width in dp (360 upright, more in landscape).
  float screen_width_dp() const { return screen_width() / dp(); }

  // Advertisement views. Ids are never reused; a removed or unknown id finds nothing.
  AdViewId Add(AdView view);
  AdView* Find(AdViewId id);
  void Remove(AdViewId id);
  // The full-screen view on screen, if any.
  const AdView* full_screen() const;

  // Native advertisement widgets of the game: a tap released on any of `nodes` is a click, and the
  // first frame one of them is active is the impression.
  int RegisterNative(std::vector<engine::Handle<engine::Node>> nodes, std::function<void()> on_click,
                     std::function<void()> on_impression);
  void UnregisterNative(int id);

  // A short message at the bottom of the screen for two seconds; several show one after another.
  void ShowToast(std::string text) override;
  // The toast on screen, or "".
  std::string current_toast() const;

  // Shows the five-star review sheet; `done` runs once when the player submits or declines.
  void ShowReviewSheet(std::string title, std::function<void(const ReviewSheetResult&)> done);
  bool review_sheet_up() const { return review_.has_value(); }
  int review_stars() const { return review_ ? review_->stars : 0; }

  // The window pixel a tap on a named target lands on ("close", "creative", "banner", "mrec",
  // "collapsible", "collapse", "expand", "review_star_1" ... "review_star_5", "review_submit",
  // "review_not_now"); nothing, with the reason, when that target is not on screen.
  std::optional<engine::Vec2> TargetPoint(std::string_view target, std::string& why) const;

  // Once a frame, at its start: impressions of native widgets, toasts timing out, the pause.
  void Pump();

  // How long after a full-screen view went the application hears it is in the foreground again
  // (seconds, drawn each time); none: on the next frame.
  std::function<double()> resume_delay;
  // A full-screen view also suspends the application's frames while it is up, as a device does.
  bool device_pause = false;

  // Every view shown or hidden, every toast and every review answer, as trace records.
  std::function<void(std::string_view type, const nlohmann::json& fields)> record;

 private:
  struct Target {
    enum class Kind { None, Close, Creative, Banner, Collapse, Expand, Star, Submit, NotNow };
    Kind kind = Kind::None;
    AdViewId view = 0;
    int star = 0;
    friend bool operator==(const Target&, const Target&) = default;
  };
  struct Review {
    std::string title;
    int stars = 0;
    std::function<void(const ReviewSheetResult&)> done;
  };
  struct Native {
    std::vector<engine::Handle<engine::Node>> nodes;
    std::function<void()> on_click, on_impression;
    bool seen = false;
  };
  struct Toast {
    std::string text;
    double until = 0;  // 0 until it is first shown
  };

  bool Filter(const engine::PointerEvent& event);
  Target HitTest(engine::Vec2 at) const;
  void Act(const Target& target);
  void CheckNativeClick(engine::Vec2 down, engine::Vec2 up);
  void Draw(engine::OverlayPainter& painter) const;
  void DrawBanner(engine::OverlayPainter& p, const AdView& v) const;
  void DrawFullScreen(engine::OverlayPainter& p, const AdView& v) const;
  void DrawToast(engine::OverlayPainter& p) const;
  void DrawReview(engine::OverlayPainter& p) const;
  void Emit(std::string_view type, const nlohmann::json& fields) const;
  double Now() const;
  float screen_width() const;
  float screen_height() const;

  engine::Engine& engine_;
  std::shared_ptr<engine::Overlays> overlays_;
  CreativeBook creatives_;
  std::map<AdViewId, AdView> views_;
  AdViewId next_view_ = 1;
  std::map<int, Native> natives_;
  int next_native_ = 1;
  std::vector<Toast> toasts_;
  std::optional<Review> review_;
  bool paused_ = false;              // the application was told it is paused
  std::optional<double> resume_at_;  // when the application hears it is back
  // The press in progress: who owns it and what it started on.
  enum class Owner { None, Overlay, Game } owner_ = Owner::None;
  Target pressed_;
  engine::Vec2 press_at_;
};

}  // namespace services
