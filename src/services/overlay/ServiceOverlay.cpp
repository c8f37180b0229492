// The overlay's state, its touches and its once-a-frame work; the drawing is in OverlayDraw.cpp.
#include "services/overlay/ServiceOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "services/overlay/OverlayLayout.h"

namespace services {
namespace {

constexpr double kToastSeconds = 2.0;
constexpr int kOverlayOrder = 100;

bool IsFullScreen(AdFormat f) {
  return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen;
}

// The node's rect on screen (window pixels), or nothing when it is not on a canvas.
std::optional<engine::PixelRect> ScreenRectOf(const engine::Node& node) {
  auto* rt = node.GetComponent<engine::RectTransform>();
  auto* canvas = node.GetComponentInParent<engine::Canvas>();
  if (!rt || !canvas) return std::nullopt;
  const engine::Rect r = rt->LayOut();
  // Goes from the node's own space through the world into the canvas's space, since the canvas
  // converts only its own points to pixels.
  auto to_screen = [&](engine::Vec2 p) {
    engine::Vec3 in_canvas = canvas->node()->WorldToLocal(node.LocalToWorld({p.x, p.y, 0}));
    return canvas->CanvasToScreenPoint(in_canvas.xy());
  };
  const engine::Vec2 a = to_screen(r.min()), b = to_screen(r.max());
  // The two corners may come out in either order, as when an axis is flipped on the way to the
  // screen. Corners (100, 700) and (300, 600) give x 100, y 600, width 200 and height 100.
  return engine::PixelRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

}  // namespace

ServiceOverlay::ServiceOverlay(engine::Engine& engine, CreativeBook creatives)
    : engine_(engine), overlays_(engine::Overlays::Shared(engine)), creatives_(std::move(creatives)) {
  // Every registration here captures `this` and is filed under it as the key, so the overlay must
  // stay at one address while it is registered.
  overlays_->Add(this, kOverlayOrder, [this](engine::OverlayPainter& p) { Draw(p); });
  engine_.input().AddFilter(this, [this](const engine::PointerEvent& e) { return Filter(e); });
  // A full-screen view or the review sheet covers the game: its keys are no one's while it is up.
  engine_.input().AddKeyFilter(
      this, [this](const engine::KeyEvent&) { return review_.has_value() || full_screen() != nullptr; });
  engine_.input().AddCoverTest(this, [this](engine::Vec2 at) {
    return review_.has_value() || full_screen() != nullptr || HitTest(at).kind != Target::Kind::None;
  });
}

// The registered callbacks hold a bare pointer to this object, so they have to go before it does.
ServiceOverlay::~ServiceOverlay() {
  overlays_->Remove(this);
  engine_.input().RemoveFilters(this);
}

float ServiceOverlay::screen_width() const { return float(engine_.device().screen_width()); }
float ServiceOverlay::screen_height() const { return float(engine_.device().screen_height()); }
float ServiceOverlay::dp() const { return layout::Dp(screen_width(), screen_height()); }
double ServiceOverlay::Now() const { return engine_.time().real_time; }

void ServiceOverlay::Emit(std::string_view type, const nlohmann::json& fields) const {
  if (record) record(type, fields);
}

AdViewId ServiceOverlay::Add(AdView view) {
  const AdViewId id = next_view_++;
  // Starts the clock that the close and reward countdowns are drawn from. The other formats have
  // no countdown and keep the value they came with.
  if (IsFullScreen(view.format)) view.shown_at = Now();
  views_.emplace(id, std::move(view));
  return id;
}

// Null once the view is gone, which a tap on its close button also brings about, so look an
// identifier up again rather than keep the pointer.
AdView* ServiceOverlay::Find(AdViewId id) {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : &it->second;
}

void ServiceOverlay::Remove(AdViewId id) { views_.erase(id); }

// Takes the first visible one in the order of `views_`, the same one HitTest picks, so the view
// that is drawn is the view that is touched.
const AdView* ServiceOverlay::full_screen() const {
  for (auto& [id, v] : views_)
    if (IsFullScreen(v.format) && v.visible) return &v;
  return nullptr;
}

int ServiceOverlay::RegisterNative(std::vector<engine::Handle<engine::Node>> nodes, std::function<void()> on_click,
                                   std::function<void()> on_impression) {
  const int id = next_native_++;
  // The last member is `seen`: false until Pump reports the impression, so each registration
  // reports at most one.
  natives_[id] = Native{std::move(nodes), std::move(on_click), std::move(on_impression), false};
  return id;
}

void ServiceOverlay::UnregisterNative(int id) { natives_.erase(id); }

void ServiceOverlay::ShowToast(std::string text) {
  // Recorded before the text is moved into the queue, which would leave it empty here.
  Emit("toast", {{"text", text}});
  // A time of 0 marks a toast whose clock has not started; Pump sets the end when it first finds
  // the toast in front.
  toasts_.push_back({std::move(text), 0});
}

std::string ServiceOverlay::current_toast() const { return toasts_.empty() ? "" : toasts_.front().text; }

void ServiceOverlay::ShowReviewSheet(std::string title, std::function<void(const ReviewSheetResult&)> done) {
  // The sheet starts at 0 stars, which Act takes as nothing chosen and refuses to submit.
  review_ = Review{std::move(title), 0, std::move(done)};
}

// One frame's work in order: the toast queue, first impressions of native advertisements, then the
// pause and return of the application. The returns in the last part end the frame's work, so
// anything added after it would not run on every frame.
void ServiceOverlay::Pump() {
  const double now = Now();
  if (!toasts_.empty()) {
    if (toasts_.front().until == 0) toasts_.front().until = now + kToastSeconds;
    if (now >= toasts_.front().until) {
      toasts_.erase(toasts_.begin());
      // The next toast gets its full time from the moment the one before it left. If the first is
      // found at 10.0 it goes at 12.0, and the second then stays until 14.0, however long it had
      // waited.
      if (!toasts_.empty()) toasts_.front().until = now + kToastSeconds;
    }
  }
  // Callbacks may register or unregister: walk over a copy of the ids.
  std::vector<int> ids;
  for (auto& [id, n] : natives_) ids.push_back(id);
  for (int id : ids) {
    auto it = natives_.find(id);
    // Looked up again because an earlier callback in this loop may have unregistered it.
    if (it == natives_.end() || it->second.seen) continue;
    // One active node is enough. A handle whose node is gone gives null and does not count.
    const bool shown = std::any_of(it->second.nodes.begin(), it->second.nodes.end(), [](const auto& h) {
      engine::Node* n = h.get();
      return n && n->active_in_hierarchy();
    });
    if (!shown) continue;
    // Marked before the call, because the callback may unregister this entry and leave `it`
    // invalid. The callback is copied out for the same reason.
    it->second.seen = true;
    if (auto impression = it->second.on_impression) impression();
  }
  // The application hears of a full-screen view a frame after it came up, and of its going a drawn
  // moment after it went, as from an activity; a view that comes up meanwhile keeps it away.
  const bool covered = full_screen() != nullptr;
  // With the device's pause the game's frames stop after the frame that heard it was paused, and the
  // first frame that runs again hears it is back.
  if (covered) {
    // Drops a wait already begun. With a delay of 0.5, a view that goes at 5.0 sets the return for
    // 5.5; if another comes up at 5.3 and goes at 8.0, the return moves to 8.5 and the game hears
    // one pause and one return.
    resume_at_.reset();
    if (paused_) return;
    paused_ = true;
    engine_.app().NotifyPause(true);
    if (device_pause) engine_.app().Suspend(true);
    return;
  }
  if (!paused_) return;
  // Set once, on the first frame with nothing covering the game; later frames only compare against
  // it. Without `resume_delay` the wait is zero.
  if (!resume_at_) resume_at_ = now + (resume_delay ? resume_delay() : 0.0);
  // The small margin keeps rounding in the clock from costing one more frame.
  if (now + 1e-6 < *resume_at_) return;
  // Lifts the suspension and leaves `paused_` and `resume_at_` set, so the next call comes through
  // here again and sends the notice.
  if (engine_.app().suspended()) {
    engine_.app().Suspend(false);
    return;
  }
  resume_at_.reset();
  paused_ = false;
  engine_.app().NotifyPause(false);
}

// Goes from the top layer down, the reverse of Draw: the review sheet, a full-screen view, then
// the banners. The first layer that is up answers alone, so nothing beneath a sheet or a
// full-screen view can be hit.
ServiceOverlay::Target ServiceOverlay::HitTest(engine::Vec2 at) const {
  const float w = screen_width(), h = screen_height();
  using K = Target::Kind;
  if (review_) {
    for (int star = 1; star <= 5; ++star)
      if (layout::ReviewStar(star, w, h).Contains(at)) return {K::Star, 0, star};
    if (layout::ReviewSubmit(w, h).Contains(at)) return {K::Submit};
    if (layout::ReviewNotNow(w, h).Contains(at)) return {K::NotNow};
    return {};
  }
  for (auto& [id, v] : views_) {
    if (!IsFullScreen(v.format) || !v.visible) continue;
    // Tested before the creative, which fills the rest of the screen. While the countdown runs the
    // button gives no target, so an early tap on it is not taken as a click on the advertisement.
    if (layout::CloseButton(w, h).Contains(at)) return v.closable ? Target{K::Close, id} : Target{};
    return {K::Creative, id};
  }
  // Later views draw above earlier ones, so they are hit first.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    const AdView& v = it->second;
    // A view without an advertisement is not drawn, so touches pass through its place to the game.
    if (!v.visible || !v.filled) continue;
    if (v.format == AdFormat::CollapsibleBanner) {
      // The button and the tab come before the view's whole rect, or a tap on them could count as
      // a click on the banner.
      if (v.expanded && layout::CollapseButton(v, w, h).Contains(at)) return {K::Collapse, it->first};
      if (!v.expanded && layout::ExpandTab(v, w, h).Contains(at)) return {K::Expand, it->first};
    }
    if (layout::ViewRect(v, w, h).Contains(at)) return {K::Banner, it->first};
  }
  return {};
}

// True keeps the event from the game, false lets it through. The owner chosen at the press decides
// for the moves and the release that follow.
bool ServiceOverlay::Filter(const engine::PointerEvent& e) {
  const bool modal = review_ || full_screen();
  switch (e.action) {
    case engine::PointerAction::Down: {
      // A press that began on the game stays the game's to the end, whatever came up meanwhile.
      Target t = HitTest(e.position);
      press_at_ = e.position;
      pressed_ = t;
      // While a sheet or full-screen view is up, even a press on no target belongs to the overlay,
      // so the game under it gets nothing.
      owner_ = (modal || t.kind != Target::Kind::None) ? Owner::Overlay : Owner::Game;
      return owner_ == Owner::Overlay;
    }
    case engine::PointerAction::Move:
      // A move with no press under way is withheld only while something covers the game.
      if (owner_ == Owner::None) return modal;
      return owner_ == Owner::Overlay;
    case engine::PointerAction::Up: {
      const Owner owner = owner_;
      owner_ = Owner::None;
      if (owner == Owner::Game) {
        // Native advertisements are the game's own nodes, so their click is noticed on the side
        // and the game still receives the release.
        CheckNativeClick(press_at_, e.position);
        return false;
      }
      if (owner == Owner::None) return modal;
      const Target t = HitTest(e.position);
      // Acts only when press and release meet the same target. A press on the close button during
      // its countdown has no target, so releasing it after the button starts to work does nothing;
      // it takes a new tap.
      if (t == pressed_ && t.kind != Target::Kind::None) Act(t);
      return true;
    }
  }
  return false;
}

void ServiceOverlay::Act(const Target& t) {
  using K = Target::Kind;
  if (t.kind == K::Star || t.kind == K::Submit || t.kind == K::NotNow) {
    if (!review_) return;
    if (t.kind == K::Star) {
      review_->stars = t.star;
      return;
    }
    if (t.kind == K::Submit && review_->stars == 0) return;  // nothing chosen yet
    // Declining reports 0 stars even when some had been picked.
    ReviewSheetResult result{t.kind == K::Submit, t.kind == K::Submit ? review_->stars : 0};
    // Taken out before the reset destroys it, and called last, so the callback finds the sheet
    // closed and may open another.
    auto done = std::move(review_->done);
    review_.reset();
    Emit("review", {{"submitted", result.submitted}, {"stars", result.stars}});
    if (done) done(result);
    return;
  }
  AdView* v = Find(t.view);
  if (!v) return;
  // The callback is copied and runs after the state has changed. Close erases the view that holds
  // it, and the others may remove their own view while running.
  std::function<void()> callback;
  switch (t.kind) {
    case K::Close:
      callback = v->on_close;
      Remove(t.view);
      break;
    case K::Creative:
    case K::Banner: callback = v->on_click; break;
    case K::Collapse:
      v->expanded = false;
      callback = v->on_collapse;
      break;
    case K::Expand:
      v->expanded = true;
      callback = v->on_expand;
      break;
    default: break;
  }
  if (callback) callback();
}

// Counts a click when one node of a registration contains both the press and the release, so a
// drag from one node to another is none.
void ServiceOverlay::CheckNativeClick(engine::Vec2 down, engine::Vec2 up) {
  for (auto& [id, n] : natives_) {
    for (const auto& handle : n.nodes) {
      engine::Node* node = handle.get();
      if (!node || !node->active_in_hierarchy()) continue;
      std::optional<engine::PixelRect> r = ScreenRectOf(*node);
      if (!r || !r->Contains(down) || !r->Contains(up)) continue;
      // Copied before the call, as the callback may unregister this entry; returning at once keeps
      // the loops off a changed map and gives one click per release.
      if (auto click = n.on_click) click();
      return;
    }
  }
}

// Turns a target's name into the point to tap, taken from the same layout HitTest reads. When
// there is nothing to tap, it returns no point and puts the reason in `why`.
std::optional<engine::Vec2> ServiceOverlay::TargetPoint(std::string_view target, std::string& why) const {
  const float w = screen_width(), h = screen_height();
  if (target.starts_with("review")) {
    if (!review_) {
      why = "no review sheet is on screen";
      return std::nullopt;
    }
    if (target == "review_submit") return layout::ReviewSubmit(w, h).center();
    if (target == "review_not_now") return layout::ReviewNotNow(w, h).center();
    // The prefix is 12 characters long, so the digit is at index 12: "review_star_3" gives star 3,
    // while 0, 6 or a second digit is refused.
    if (target.size() == 13 && target.starts_with("review_star_") && target[12] >= '1' && target[12] <= '5')
      return layout::ReviewStar(target[12] - '0', w, h).center();
    why = "unknown target";
    return std::nullopt;
  }
  const AdView* full = full_screen();
  if (target == "close" || target == "creative") {
    if (!full) {
      why = "no full-screen advertisement is on screen";
      return std::nullopt;
    }
    if (target == "creative") return engine::Vec2{w * 0.5f, h * 0.5f};
    if (!full->closable) {
      why = "the close button does not work yet";
      return std::nullopt;
    }
    return layout::CloseButton(w, h).center();
  }
  // Any other name falls to the collapsible banner here; the test below then turns away the
  // unknown ones.
  const AdFormat wanted = target == "mrec"     ? AdFormat::Mrec
                          : target == "banner" ? AdFormat::Banner
                                               : AdFormat::CollapsibleBanner;
  if (target != "mrec" && target != "banner" && target != "collapsible" && target != "collapse" && target != "expand") {
    why = "unknown target";
    return std::nullopt;
  }
  // Newest first, as in HitTest, so the point belongs to the view on top.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    const AdView& v = it->second;
    if (v.format != wanted || !v.visible || !v.filled) continue;
    if (target == "collapse") {
      // One in the other state is passed over, and an older banner may still match.
      if (v.expanded) return layout::CollapseButton(v, w, h).center();
      continue;
    }
    if (target == "expand") {
      if (!v.expanded) return layout::ExpandTab(v, w, h).center();
      continue;
    }
    // The middle of the creative: the strip of a collapsed banner, the large area of an expanded one.
    engine::PixelRect r = layout::ViewRect(v, w, h);
    // Measured from the top: a view at y 700 and 100 high gives 740.
    return engine::Vec2{r.center().x, r.y + r.height * 0.4f};
  }
  why = "no " + std::string(target) + " advertisement of that kind is showing";
  return std::nullopt;
}

}  // namespace services
