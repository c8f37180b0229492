// Every answer and event passes through the network's thread; from there it is raised on that thread
// or handed to the frame loop, by format. Views on screen change on the frame loop only.
#include "services/ads/AdManagerNetwork.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace services {
namespace {

nlohmann::json ErrorFields(const AdError& e) { return {{"code", e.code}, {"message", e.message}}; }

nlohmann::json PaidFields(const AdRevenue& r) {
  return {{"value_micros", r.value_micros},
          {"currency", r.currency},
          {"precision", r.precision},
          {"source", AdManagerNetwork::kAdSource}};
}

AdResponseInfo HouseResponse() { return {AdManagerNetwork::kAdapterClass, AdManagerNetwork::kAdSource}; }

}  // namespace

AdManagerNetwork::AdManagerNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled)
    : AdNetworkBase(AdNetworkKind::AdManager, overlay, std::move(recorder), enabled) {}

// Dropping life_ makes the weak life_ held by each advertisement, banner view and loader expire,
// so calls the game still makes on them return before touching network_, a plain reference. Views
// still listed in banners_ are then taken off the overlay.
AdManagerNetwork::~AdManagerNetwork() {
  Stop();
  life_.reset();
  for (auto& weak : banners_)
    if (auto view = weak.lock()) overlay_.Remove(view->view_);
}

// With raise_on_frame_ off, every format's events run on the network's thread. With it on, only
// interstitials and collapsible banners move to the frame loop; app-open and native events stay on
// the thread.
bool AdManagerNetwork::OnFrameLoop(AdFormat format) const {
  return raise_on_frame_ && (format == AdFormat::Interstitial || format == AdFormat::CollapsibleBanner);
}

// `fn` may run twice, so it must not consume what it captured. When not handed to the frame loop
// it runs right here, so callers have to be on the network's thread already.
void AdManagerNetwork::Raise(AdFormat format, std::function<void()> fn) {
  const int times = AnswersTwice(format) ? 2 : 1;
  for (int i = 0; i < times; ++i) {
    if (OnFrameLoop(format)) ToFrame(fn, Delivery::Game);
    else fn();
  }
}

// The wait is spent on the network's thread even for formats that end on the frame loop, so
// raise_on_frame_ is read when the delay is over, not when the event was scheduled.
void AdManagerNetwork::RaiseLater(AdFormat format, double seconds, std::function<void()> fn) {
  OnThread(seconds, [this, format, fn = std::move(fn)] { Raise(format, fn); });
}

void AdManagerNetwork::Initialize(std::function<void()> done) {
  RecordEvent(std::nullopt, "init", "");
  // The completion goes where the interstitial's events go.
  RaiseLater(AdFormat::Interstitial, InitSeconds() + EventDelay(), [this, done = std::move(done)] {
    RecordEvent(std::nullopt, "initialized", "");
    if (done) done();
  });
}

void AdManagerNetwork::LoadAppOpen(const std::string& unit, const AdRequest&, FullScreenLoaded done) {
  LoadFullScreen(AdFormat::AppOpen, unit, std::move(done));
}

void AdManagerNetwork::LoadInterstitial(const std::string& unit, const AdRequest&, FullScreenLoaded done) {
  LoadFullScreen(AdFormat::Interstitial, unit, std::move(done));
}

void AdManagerNetwork::LoadFullScreen(AdFormat format, const std::string& unit, FullScreenLoaded done) {
  RecordEvent(format, "load", unit);
  // Copied here so that the delayed work never reads life_ itself, which the destructor resets.
  std::weak_ptr<void> life = life_;
  OnThread(LoadSeconds(format), [this, format, unit, done = std::move(done), life] {
    // Decided once, outside Raise, so that both copies of a doubled answer carry the same result.
    LoadAnswer answer = DecideLoad(format);
    Raise(format, [this, format, unit, done, answer, life] {
      if (answer.error) {
        RecordEvent(format, "failed", unit, ErrorFields(*answer.error));
        if (done) done(nullptr, answer.error);
        return;
      }
      const double expire = ExpireSeconds(format);
      // The expiry counts from the moment the answer is raised, not from the request: raised at 12
      // with a period of 30, the advertisement expires at 42. A period of 0 gives infinity, which
      // Now() never reaches.
      const double expires_at = expire > 0 ? Now() + expire : std::numeric_limits<double>::infinity();
      // A doubled answer runs this twice and hands out two separate advertisements, each with its
      // own key. Plain `new` is used because the constructor is private and open only to this
      // friend class.
      std::shared_ptr<HouseFullScreenAd> ad(
          new HouseFullScreenAd(*this, life, format, unit, answer.creative, expires_at, next_key_++));
      RecordEvent(format, "loaded", unit, {{"creative", CreativeAt(answer.creative).id}});
      if (done) done(ad, std::nullopt);
    });
  });
}

AdResponseInfo HouseFullScreenAd::response_info() const { return HouseResponse(); }

void HouseFullScreenAd::Show() {
  if (!life_.expired()) network_.ShowFullScreen(shared_from_this());
}

// Only a showing advertisement has a view to take down. In any state the result is Done, so
// CanShowAd is false from here on and a later Show ends in the not-ready failure.
void HouseFullScreenAd::Destroy() {
  if (life_.expired()) return;
  if (state_ == State::Showing && view_) network_.overlay_.Remove(view_);
  state_ = State::Done;
}

// The pending events hold the advertisement, so it lives until they have been raised.
void AdManagerNetwork::ShowFullScreen(std::shared_ptr<HouseFullScreenAd> ad) {
  const AdFormat format = ad->format_;
  const std::string unit = ad->unit_;
  RecordEvent(format, "show", unit);
  const uint64_t key = ad->key_;
  // This lambda refers to the locals of the call and is used only before it returns; the delayed
  // one inside copies what it needs, `ad` included.
  auto fail = [&](AdError error) {
    RaiseLater(format, EventDelay(key), [this, format, unit, error, ad] {
      RecordEvent(format, "show_failed", unit, ErrorFields(error));
      ad->on_failed_to_show.Raise(error);
    });
  };
  // The order of the three checks decides the error: a used advertisement reports not ready even
  // when its time has also passed, and an expired one never gets as far as DisplayFails. Every
  // failure from Loaded leaves it Done, so it can't be tried again.
  if (ad->state_ != HouseFullScreenAd::State::Loaded)
    return fail({kAdErrorNotReady, "The advertisement was shown already"});
  if (Now() >= ad->expires_at_) {
    ad->state_ = HouseFullScreenAd::State::Done;
    return fail({kAdErrorExpired, "The advertisement has expired"});
  }
  if (DisplayFails(format)) {
    ad->state_ = HouseFullScreenAd::State::Done;
    return fail({kAdErrorDisplayFailed, "The advertisement failed to display"});
  }
  // Set before the view is added, so a second Show while this one is on screen fails as not ready.
  ad->state_ = HouseFullScreenAd::State::Showing;
  const double close_seconds = format == AdFormat::AppOpen ? kAppOpenCloseSeconds : kInterstitialCloseSeconds;
  AdView view;
  view.network = kind();
  view.format = format;
  view.unit = unit;
  view.creative = CreativeAt(ad->creative_);
  view.visible = view.filled = true;
  view.close_seconds = close_seconds;
  // The view's callbacks own the advertisement while it holds only the view's id, so there is no
  // ownership cycle and the game may drop its pointer while the view is up.
  view.on_click = [this, format, unit, ad, key] {
    RaiseLater(format, EventDelay(key), [this, format, unit, ad] {
      RecordEvent(format, "click", unit);
      ad->on_clicked.Raise();
    });
  };
  view.on_close = [this, format, unit, ad, key] {
    // The state changes at the close itself; listeners hear of it only after the event's delay.
    ad->state_ = HouseFullScreenAd::State::Done;
    RaiseLater(format, EventDelay(key), [this, format, unit, ad] {
      RecordEvent(format, "close", unit);
      ad->on_closed.Raise();
    });
    // The close is the last event under this key, so the key is forgotten only after the close has
    // taken its delay.
    ForgetEvents(key);
  };
  const AdViewId id = overlay_.Add(std::move(view));
  ad->view_ = id;
  // Fetched once per show, so the recorded payment and the one listeners get are the same amount.
  const AdRevenue revenue = RevenueOf(format);
  // Opened, impression and paid share one delay and one callback, which fixes their order whatever
  // the delay turns out to be.
  RaiseLater(format, EventDelay(key), [this, format, unit, ad, revenue] {
    RecordEvent(format, "opened", unit);
    ad->on_opened.Raise();
    RecordEvent(format, "impression", unit);
    ad->on_impression.Raise();
    RecordEvent(format, "paid", unit, PaidFields(revenue));
    ad->on_paid.Raise(revenue);
  });
  // The view may be gone by then, so it is looked up by id again rather than kept as a pointer.
  Later(close_seconds, [this, id] {
    if (AdView* v = overlay_.Find(id)) v->closable = true;
  });
}

// Adding 0.5 before the cut to int rounds to the nearest dp: 392.7 becomes 393, where a bare cast
// would give 392.
AdSize AdManagerNetwork::FullWidthAnchoredSize() const {
  return AdSize::AnchoredAdaptive(int(overlay_.screen_width_dp() + 0.5f));
}

// The caller owns the view. The overlay's callbacks and banners_ hold it weakly, so an event whose
// view has been released by the time it is due is neither recorded nor raised.
std::shared_ptr<AdManagerBannerView> AdManagerNetwork::CreateBannerView(const std::string& unit, AdSize size) {
  std::shared_ptr<HouseBannerView> view(new HouseBannerView(*this, life_, unit, size));
  std::weak_ptr<HouseBannerView> weak = view;
  // Raises a banner event on the view, if it still exists, where banner events go.
  const uint64_t key = view->key_ = next_key_++;
  auto raise = [this, unit, weak, key](const char* event, auto member) {
    RaiseLater(AdFormat::CollapsibleBanner, EventDelay(key), [this, unit, weak, event, member] {
      if (auto b = weak.lock()) {
        RecordEvent(AdFormat::CollapsibleBanner, event, unit);
        member(*b);
      }
    });
  };
  AdView v;
  v.network = kind();
  v.format = AdFormat::CollapsibleBanner;
  v.unit = unit;
  v.height_dp = float(size.height);
  v.on_click = [raise] { raise("click", [](HouseBannerView& b) { b.on_clicked.Raise(); }); };
  v.on_expand = [raise, weak] {
    if (auto b = weak.lock()) b->opened_by_player_ = true;
    raise("expand", [](HouseBannerView& b) { b.on_full_screen_opened.Raise(); });
  };
  // Only an expansion by the player is answered with on_full_screen_closed. A banner that a load
  // showed expanded collapses with a record alone. The flag is read and cleared now and passed by
  // value, because the player may expand the banner again before the delayed event runs.
  v.on_collapse = [raise, weak] {
    auto b = weak.lock();
    const bool opened = b && b->opened_by_player_;
    if (b) b->opened_by_player_ = false;
    raise("collapse", [opened](HouseBannerView& banner) {
      if (opened) banner.on_full_screen_closed.Raise();
    });
  };
  view->view_ = overlay_.Add(std::move(v));
  // Drops entries of released views, so the list doesn't grow with every banner ever created.
  std::erase_if(banners_, [](const auto& w) { return w.expired(); });
  banners_.push_back(view);
  return view;
}

AdResponseInfo HouseBannerView::response_info() const { return HouseResponse(); }

// Only the presence of the "collapsible" extra counts; its value is not looked at.
void HouseBannerView::LoadAd(const AdRequest& request) {
  if (!life_.expired() && !destroyed_)
    network_.LoadBannerView(shared_from_this(), request.extras.count("collapsible") > 0, false);
}

void AdManagerNetwork::LoadBannerView(std::shared_ptr<HouseBannerView> view, bool collapsible, bool refresh) {
  const std::string unit = view->unit_;
  nlohmann::json extra = {{"collapsible", collapsible}};
  if (refresh) extra["reason"] = "refresh";
  RecordEvent(AdFormat::CollapsibleBanner, "load", unit, extra);
  // Kept for the next refresh, which repeats the load with the same setting.
  view->collapsible_ = collapsible;
  // While this is set StartRefreshClock does nothing, so showing the view during a pending refresh
  // can't schedule another.
  view->refreshing_ = refresh;
  // A load by the game cancels the scheduled refresh. A refresh has no clock to stop, since its
  // timer cleared visible_since_ before calling here.
  if (!refresh) StopRefreshClock(*view);
  // Only the latest load may change the view: if a second load starts before the first is
  // answered, generation_ is 2 and the first answer, carrying 1, leaves the view alone.
  const uint64_t generation = ++view->generation_;
  std::weak_ptr<HouseBannerView> weak = view;
  OnThread(LoadSeconds(AdFormat::CollapsibleBanner), [this, unit, weak, generation, collapsible, refresh] {
    LoadAnswer answer = DecideLoad(AdFormat::CollapsibleBanner);
    // The view on screen changes on the frame loop; the event goes where banner events go.
    ToFrame([this, weak, generation, answer, collapsible, refresh] {
      auto b = weak.lock();
      if (!b || b->destroyed_ || b->generation_ != generation) return;
      b->refreshing_ = false;
      // A full period is set after a failure too. A failed refresh keeps the old creative on
      // screen and tries again one period later; a view that was never filled gets no clock.
      b->refresh_left_ = RefreshSeconds(AdFormat::CollapsibleBanner);
      AdView* v = overlay_.Find(b->view_);
      if (!v) return;
      if (!answer.error) {
        v->filled = true;
        if (!refresh) v->expanded = collapsible;
        v->creative = CreativeAt(answer.creative);
        // Each new creative earns its own impression: at once if the view is visible, otherwise at
        // the next Show.
        b->impression_done_ = false;
        ImpressionOf(b);
      }
      StartRefreshClock(b);
    });
    Raise(AdFormat::CollapsibleBanner, [this, unit, weak, answer] {
      auto b = weak.lock();
      if (!b) return;
      if (answer.error) {
        RecordEvent(AdFormat::CollapsibleBanner, "failed", unit, ErrorFields(*answer.error));
        b->on_load_failed.Raise(*answer.error);
        return;
      }
      RecordEvent(AdFormat::CollapsibleBanner, "loaded", unit, {{"creative", CreativeAt(answer.creative).id}});
      b->on_loaded.Raise();
    });
  });
}

// Show and LoadAd may come in either order. On an unfilled view the last two calls do nothing, and
// the load's answer makes them again.
void HouseBannerView::Show() {
  if (life_.expired() || destroyed_) return;
  if (AdView* v = network_.overlay_.Find(view_)) v->visible = true;
  network_.RecordEvent(AdFormat::CollapsibleBanner, "show", unit_);
  network_.ImpressionOf(shared_from_this());
  network_.StartRefreshClock(shared_from_this());
}

// The clock runs only while a filled view is visible; visible_since_ is its start time, or -1 when
// stopped. With a period of 30, hiding after 12 seconds leaves 18 in refresh_left_, and the next
// Show waits just those 18.
void AdManagerNetwork::StartRefreshClock(const std::shared_ptr<HouseBannerView>& view) {
  AdView* v = overlay_.Find(view->view_);
  if (!v || !v->visible || !v->filled || view->destroyed_ || view->refreshing_ || view->visible_since_ >= 0) return;
  if (RefreshSeconds(AdFormat::CollapsibleBanner) <= 0) return;
  view->visible_since_ = Now();
  // The scheduled call is not withdrawn when the clock stops. It compares its token instead, and
  // StopRefreshClock raises the count so that an outdated call does nothing.
  const uint64_t token = ++view->refresh_token_;
  std::weak_ptr<HouseBannerView> weak = view;
  Later(std::max(0.0, view->refresh_left_), [this, weak, token] {
    auto b = weak.lock();
    if (!b || b->destroyed_ || b->refresh_token_ != token) return;
    b->visible_since_ = -1;
    LoadBannerView(b, b->collapsible_, true);
  });
}

void AdManagerNetwork::StopRefreshClock(HouseBannerView& view) {
  // A stopped clock returns here, so hiding twice doesn't take the same time off twice.
  if (view.visible_since_ < 0) return;
  view.refresh_left_ = std::max(0.0, view.refresh_left_ - (Now() - view.visible_since_));
  view.visible_since_ = -1;
  ++view.refresh_token_;
}

// The first frame a filled view is visible is its impression.
void AdManagerNetwork::ImpressionOf(const std::shared_ptr<HouseBannerView>& view) {
  AdView* v = overlay_.Find(view->view_);
  if (!v || !v->visible || !v->filled || view->impression_done_) return;
  // Set before the delayed event is raised, so a second call during the delay can't count the same
  // creative again.
  view->impression_done_ = true;
  const AdRevenue revenue = RevenueOf(AdFormat::CollapsibleBanner);
  std::weak_ptr<HouseBannerView> weak = view;
  const std::string unit = view->unit_;
  RaiseLater(AdFormat::CollapsibleBanner, EventDelay(view->key_), [this, weak, unit, revenue] {
    auto b = weak.lock();
    if (!b) return;
    RecordEvent(AdFormat::CollapsibleBanner, "impression", unit);
    b->on_impression.Raise();
    RecordEvent(AdFormat::CollapsibleBanner, "paid", unit, PaidFields(revenue));
    b->on_paid.Raise(revenue);
  });
}

// The view stays filled and impression_done_ stays set, so showing the same creative again raises
// no new impression.
void HouseBannerView::Hide() {
  if (life_.expired() || destroyed_) return;
  if (AdView* v = network_.overlay_.Find(view_)) v->visible = false;
  network_.RecordEvent(AdFormat::CollapsibleBanner, "hide", unit_);
  network_.StopRefreshClock(*this);
}

// Final: later calls of LoadAd, Show, Hide and Destroy return at once, and a pending answer or
// refresh sees destroyed_ and leaves the view alone.
void HouseBannerView::Destroy() {
  if (life_.expired() || destroyed_) return;
  destroyed_ = true;
  network_.overlay_.Remove(view_);
  network_.RecordEvent(AdFormat::CollapsibleBanner, "destroy", unit_);
}

std::shared_ptr<NativeAdLoader> AdManagerNetwork::CreateNativeLoader(const std::string& unit) {
  return std::shared_ptr<HouseNativeAdLoader>(new HouseNativeAdLoader(*this, life_, unit));
}

void HouseNativeAdLoader::LoadAd(const AdRequest&) {
  if (!life_.expired()) network_.LoadNative(shared_from_this());
}

void AdManagerNetwork::LoadNative(std::shared_ptr<HouseNativeAdLoader> loader) {
  const std::string unit = loader->unit_;
  RecordEvent(AdFormat::Native, "load", unit);
  std::weak_ptr<HouseNativeAdLoader> weak = loader;
  std::weak_ptr<void> life = life_;
  const std::string ad_choices = overlay_.creatives().ad_choices;
  OnThread(LoadSeconds(AdFormat::Native), [this, unit, weak, life, ad_choices] {
    LoadAnswer answer = DecideLoad(AdFormat::Native);
    // If the game has let go of the loader, the answer is dropped without a record, as nobody is
    // left to receive the advertisement.
    auto l = weak.lock();
    if (!l) return;
    if (answer.error) {
      RecordEvent(AdFormat::Native, "failed", unit, ErrorFields(*answer.error));
      Emit(AdFormat::Native, l->on_failed, *answer.error);
      return;
    }
    std::shared_ptr<HouseNativeAd> ad(
        new HouseNativeAd(*this, life, weak, unit, CreativeAt(answer.creative), ad_choices));
    RecordEvent(AdFormat::Native, "loaded", unit, {{"creative", ad->creative_.id}});
    Emit(AdFormat::Native, l->on_loaded, std::shared_ptr<NativeAd>(ad));
  });
}

HouseNativeAd::~HouseNativeAd() {
  // May end on the network's thread: the overlay hears of it on the frame loop.
  if (registration_ == 0 || life_.expired()) return;
  // The advertisement is going away, so the queued call carries the overlay's address and the
  // number instead of `this`.
  ServiceOverlay* overlay = &network_.overlay_;
  const int registration = registration_;
  network_.ToFrame([overlay, registration] { overlay->UnregisterNative(registration); });
}

// Nodes add up, and each call registers the whole set again: after a third node the overlay holds
// one registration with three nodes, not three registrations.
void HouseNativeAd::RegisterNode(engine::Node* node) {
  if (life_.expired() || !node) return;
  nodes_.emplace_back(node);
  network_.RegisterNative(shared_from_this());
}

void AdManagerNetwork::RegisterNative(const std::shared_ptr<HouseNativeAd>& ad) {
  if (ad->registration_) overlay_.UnregisterNative(ad->registration_);
  const std::string unit = ad->unit_;
  std::weak_ptr<HouseNativeAdLoader> loader = ad->loader_;
  std::weak_ptr<HouseNativeAd> weak = ad;
  const AdRevenue revenue = RevenueOf(AdFormat::Native);
  // A click sends the player to the advertiser; the close follows when they come back.
  const uint64_t key = next_key_++;
  // Clicks and closes are raised on the loader, so they stop once the loader is released, even if
  // the advertisement lives on. Both share a key, and the close is scheduled kNativeReturnSeconds
  // later plus a delay of its own.
  auto on_click = [this, unit, loader, key] {
    RaiseLater(AdFormat::Native, EventDelay(key), [this, unit, loader] {
      if (auto l = loader.lock()) {
        RecordEvent(AdFormat::Native, "click", unit);
        l->on_clicked.Raise();
      }
    });
    RaiseLater(AdFormat::Native, kNativeReturnSeconds + EventDelay(key), [this, unit, loader] {
      if (auto l = loader.lock()) {
        RecordEvent(AdFormat::Native, "close", unit);
        l->on_closed.Raise();
      }
    });
  };
  // The advertisement is captured weakly because its destructor is what ends the registration; a
  // strong pointer held by the overlay would keep it from ever being destroyed.
  auto on_impression = [this, unit, weak, revenue, key] {
    // Registering more widgets later starts no second impression.
    if (auto a = weak.lock(); !a || a->impression_done_) return;
    weak.lock()->impression_done_ = true;
    RaiseLater(AdFormat::Native, EventDelay(key), [this, unit, weak, revenue] {
      auto a = weak.lock();
      if (!a) return;
      RecordEvent(AdFormat::Native, "impression", unit);
      a->on_impression.Raise();
      RecordEvent(AdFormat::Native, "paid", unit, PaidFields(revenue));
      a->on_paid.Raise(revenue);
    });
  };
  ad->registration_ = overlay_.RegisterNative(ad->nodes_, on_click, on_impression);
}

}  // namespace services
