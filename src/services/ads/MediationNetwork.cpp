// The network's thread waits out each load and decides its fill, then hands the answer to the frame
// loop, where the slots live and the events are raised. Every event also becomes a trace record.
#include "services/ads/MediationNetwork.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"

namespace services {
namespace {

// Simulates a mediation network: it loads, shows, refreshes and pays for made-up advertisements.
// Full-screen ones and on-screen views live in two maps keyed by format and unit. A load passes
// CanLoad, is decided by DecideLoad on the network's thread, and returns through ToFrame to update
// its slot and emit an event. Initialize must have finished first, or loads answer with an error.
// Answers and timers arrive late, so each carries a generation or a refresh token to compare with
// the slot it comes back to.
std::string FormatLabel(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
    case AdFormat::Mrec: return "MREC";
    default: return "OTHER";
  }
}

nlohmann::json ErrorFields(const AdError& e) { return {{"code", e.code}, {"message", e.message}}; }

// Shared by full-screen and view impressions, so both kinds of "paid" record have the same fields.
nlohmann::json PaidFields(const AdInfo& info) {
  return {{"placement", info.placement},
          {"value_micros", info.revenue.value_micros},
          {"currency", info.revenue.currency},
          {"precision", info.revenue.precision},
          {"source", info.network_name}};
}

}  // namespace

MediationNetwork::MediationNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled, std::string sdk_key)
    : AdNetworkBase(AdNetworkKind::Mediation, overlay, std::move(recorder), enabled), sdk_key_(std::move(sdk_key)) {}

// Queued callbacks reach the slots through `this`, so Stop comes before the members go away. The
// overlay is only borrowed, hence the views are taken out of it here.
MediationNetwork::~MediationNetwork() {
  Stop();
  for (auto& [key, slot] : views_) overlay_.Remove(slot.view);
}

// Picks the public event set by format; a format without a set of its own lands on the
// interstitial one.
MediationNetwork::Events& MediationNetwork::EventsOf(AdFormat format) {
  switch (format) {
    case AdFormat::Rewarded: return rewarded;
    case AdFormat::Banner: return banner;
    case AdFormat::Mrec: return mrec;
    default: return interstitial;
  }
}

// `creative` is an index for CreativeAt. Loads and views pass an empty placement; only a
// full-screen show has one.
AdInfo MediationNetwork::MakeInfo(AdFormat format, const std::string& unit, const std::string& placement,
                                  size_t creative) const {
  AdInfo info;
  info.ad_unit = unit;
  info.format = format;
  info.format_label = FormatLabel(format);
  info.network_name = kServingNetwork;
  info.placement = placement;
  info.creative_id = CreativeAt(creative).id;
  info.revenue = RevenueOf(format);
  return info;
}

void MediationNetwork::Initialize(const std::string& sdk_key) {
  // Recorded before the checks, so a refused start still appears in the trace. After a refusal
  // `initialized_` stays false and each load ends in CanLoad's error.
  RecordEvent(std::nullopt, "init", "");
  if (!enabled()) {
    engine::Log::Warning("Mediation network: ads are off for this run; it does not start");
    return;
  }
  if (sdk_key != sdk_key_) {
    engine::Log::Error("Mediation network: the SDK key is not this application's; it does not start");
    return;
  }
  // `initializing_` is never cleared, so a second call neither restarts the wait nor raises
  // on_initialized again.
  if (initializing_ || initialized_) return;
  initializing_ = true;
  Later(
      InitSeconds() + EventDelay(),
      [this] {
        // Set before the event is raised, so a handler can start loading at once.
        initialized_ = true;
        RecordEvent(std::nullopt, "initialized", "");
        on_initialized.Raise();
      },
      Delivery::Game);
}

// Loads fail (in a later frame, as everything the network answers) while it has not started.
bool MediationNetwork::CanLoad(AdFormat format, const std::string& unit) {
  RecordEvent(format, "load", unit);
  if (initialized_) return true;
  // Two causes, two codes: -1 when ads are off for the run, -5 when the network is on but has not
  // finished starting.
  AdError error = enabled() ? AdError{kAdErrorNotInitialized, "The SDK is not initialised"}
                            : AdError{kAdErrorAdsOff, "Ads are off: the services settings are not usable"};
  Later(
      EventDelay(),
      [this, format, unit, error] {
        RecordEvent(format, "failed", unit, ErrorFields(error));
        Emit(format, EventsOf(format).load_failed, unit, error);
      },
      Delivery::Game);
  return false;
}

void MediationNetwork::LoadFullScreen(AdFormat format, const std::string& unit, bool on_expiry) {
  if (on_expiry) RecordEvent(format, "load", unit, {{"reason", "expired"}});
  // A reload after expiry skips CanLoad: the slot held an advertisement, so the network has
  // started, and CanLoad would write a second "load" record.
  if (!on_expiry && !CanLoad(format, unit)) return;
  FullScreenSlot& slot = full_screen_[{format, unit}];
  // One advertisement per unit: a repeated request while one is loading or waiting leaves its
  // "load" record but brings no event of its own.
  if (slot.loading || slot.ready) return;
  slot.loading = true;
  // The number ties the expiry timer to this load. If load 1 is shown and load 2 fills the slot,
  // the timer of load 1 finds generation 2 and leaves the new advertisement alone.
  const uint64_t generation = ++slot.generation;
  // The thread's part touches no slot; everything it needs is captured by value, and the slot is
  // looked up again on the frame loop.
  OnThread(LoadSeconds(format), [this, format, unit, generation] {
    LoadAnswer answer = DecideLoad(format);
    ToFrame(
        [this, format, unit, generation, answer] {
          FullScreenSlot& s = full_screen_[{format, unit}];
          if (s.generation != generation) return;
          s.loading = false;
          // `loading` is already false and `ready` still empty, so the game may ask again; nothing
          // retries a failed load by itself.
          if (answer.error) {
            RecordEvent(format, "failed", unit, ErrorFields(*answer.error));
            Emit(format, EventsOf(format).load_failed, unit, *answer.error);
            return;
          }
          s.ready = answer.creative;
          AdInfo info = MakeInfo(format, unit, "", answer.creative);
          RecordEvent(format, "loaded", unit, {{"creative", info.creative_id}});
          // With an expiry time of zero or less the advertisement waits until it is shown.
          if (const double expire = ExpireSeconds(format); expire > 0)
            Later(
                expire, [this, format, unit, generation] { Expire(format, unit, generation); }, Delivery::Game);
          // Emitted after `ready` is set, so a handler that asks finds the advertisement ready.
          Emit(format, EventsOf(format).loaded, unit, info);
        },
        Delivery::Game);
  });
}

// An advertisement kept past its time is dropped; the network fetches another by itself.
void MediationNetwork::Expire(AdFormat format, const std::string& unit, uint64_t generation) {
  auto it = full_screen_.find({format, unit});
  // An advertisement shown in the meantime has left `ready` empty, and one loaded since has a
  // higher generation; in both cases there is nothing to drop.
  if (it == full_screen_.end() || it->second.generation != generation || !it->second.ready) return;
  // Must be cleared first, or LoadFullScreen would see a ready advertisement and return without
  // loading.
  it->second.ready.reset();
  RecordEvent(format, "expired", unit);
  LoadFullScreen(format, unit, /*on_expiry=*/true);
}

bool MediationNetwork::IsReady(AdFormat format, const std::string& unit) const {
  // Uses find, not the index operator, so asking about an unknown unit creates no slot.
  auto it = full_screen_.find({format, unit});
  return it != full_screen_.end() && it->second.ready.has_value();
}

void MediationNetwork::ShowFullScreen(AdFormat format, const std::string& unit, const std::string& placement) {
  RecordEvent(format, "show", unit, {{"placement", placement}});
  FullScreenSlot& slot = full_screen_[{format, unit}];
  // Index 0 only fills in the info of the not-ready failure; nothing is displayed then.
  const size_t creative = slot.ready.value_or(0);
  // Copied into each callback below, so late events still describe this showing after the slot has
  // been loaded again.
  const AdInfo info = MakeInfo(format, unit, placement, creative);
  auto fail = [&](AdError error) {
    Later(
        EventDelay(),
        [this, format, unit, error, info] {
          RecordEvent(format, "show_failed", unit, ErrorFields(error));
          Emit(format, EventsOf(format).display_failed, unit, error, info);
        },
        Delivery::Game);
  };
  if (!slot.ready) return fail({kAdErrorNotReady, "The advertisement is not ready"});
  // Spent before the display is tried: a failed display uses the advertisement up too, and a new
  // load is needed.
  slot.ready.reset();
  if (DisplayFails(format)) return fail({kAdErrorDisplayFailed, "The advertisement failed to display"});

  AdView view;
  view.network = kind();
  view.format = format;
  view.unit = unit;
  view.placement = placement;
  view.creative = CreativeAt(creative);
  view.visible = view.filled = true;
  view.closable = format == AdFormat::Rewarded;
  view.close_seconds = format == AdFormat::Rewarded ? 0 : kInterstitialCloseSeconds;
  view.reward_seconds = format == AdFormat::Rewarded ? kRewardSeconds : 0;
  const AdViewId id = overlay_.Add(std::move(view));
  const uint64_t key = uint64_t(id);
  // The callbacks need the id that Add returns, so they are set on the stored view, not on the one
  // moved into it.
  AdView* shown = overlay_.Find(id);
  shown->on_click = [this, format, unit, info, key] {
    Later(
        EventDelay(key),
        [this, format, unit, info] {
          RecordEvent(format, "click", unit, {{"placement", info.placement}});
          Emit(format, EventsOf(format).clicked, unit, info);
        },
        Delivery::Game);
  };
  shown->on_close = [this, format, unit, info, key] {
    Later(
        EventDelay(key),
        [this, format, unit, info] {
          RecordEvent(format, "close", unit, {{"placement", info.placement}});
          Emit(format, EventsOf(format).hidden, unit, info);
        },
        Delivery::Game);
    // Comes after the close event has taken its delay, which still uses the key.
    ForgetEvents(key);
  };
  // One callback holds both pairs, so the impression is always told before the payment.
  Later(
      EventDelay(key),
      [this, format, unit, info] {
        RecordEvent(format, "impression", unit, {{"placement", info.placement}});
        Emit(format, EventsOf(format).displayed, unit, info);
        RecordEvent(format, "paid", unit, PaidFields(info));
        Emit(format, EventsOf(format).revenue_paid, unit, info);
      },
      Delivery::Game);
  // The countdowns run on the network's thread and change the view; a view already closed hears
  // nothing. The reward's event follows when the network tells of it, even after a close.
  if (format == AdFormat::Interstitial)
    Later(kInterstitialCloseSeconds, [this, id] {
      if (AdView* v = overlay_.Find(id)) v->closable = true;
    });
  if (format == AdFormat::Rewarded) {
    // Shared by the two timers below, because the view may be gone when the second runs. Closed at
    // 4 seconds, the view is not found at 5, the flag stays false and no reward follows. Closed
    // just after 5, the flag is already true and the reward still arrives.
    auto granted = std::make_shared<bool>(false);
    Later(kRewardSeconds, [this, id, granted] {
      if (AdView* v = overlay_.Find(id)) *granted = v->rewarded = true;
    });
    Later(
        kRewardSeconds + EventDelay(key),
        [this, granted, format, unit, info] {
          if (!*granted) return;
          AdReward reward;
          RecordEvent(format, "reward", unit,
                      {{"placement", info.placement}, {"label", reward.label}, {"amount", reward.amount}});
          Emit(format, EventsOf(format).reward_received, unit, reward, info);
        },
        Delivery::Game);
  }
}

void MediationNetwork::CreateView(AdFormat format, const std::string& unit, AdPosition position) {
  // Creating a unit again replaces its view; extras, colour, width and impression state start
  // afresh.
  DestroyView(format, unit);
  AdView view;
  view.network = kind();
  view.format = format;
  view.unit = unit;
  view.position = position;
  view.on_click = [this, format, unit] {
    // Looked up at click time, since a refresh changes the slot's info while the view stays the
    // same.
    ViewSlot* slot = FindView(format, unit, nullptr);
    const AdInfo info = slot ? slot->info : AdInfo{};
    const uint64_t key = slot ? uint64_t(slot->view) : 0;
    Later(
        EventDelay(key),
        [this, format, unit, info] {
          RecordEvent(format, "click", unit);
          Emit(format, EventsOf(format).clicked, unit, info);
        },
        Delivery::Game);
  };
  ViewSlot& slot = views_[{format, unit}];
  slot.view = overlay_.Add(std::move(view));
  LoadView(format, unit);
}

void MediationNetwork::LoadView(AdFormat format, const std::string& unit) {
  // A view created before the network has started gets load_failed and stays unfilled. Only
  // CreateView calls this method, so the unit must be created again to load.
  if (!CanLoad(format, unit)) return;
  const uint64_t generation = ++views_[{format, unit}].generation;
  OnThread(LoadSeconds(format), [this, format, unit, generation] {
    LoadAnswer answer = DecideLoad(format);
    ToFrame(
        [this, format, unit, generation, answer] {
          auto it = views_.find({format, unit});
          if (it == views_.end() || it->second.generation != generation) return;  // destroyed or replaced
          ViewSlot& slot = it->second;
          // A failed first load starts no refresh clock, unlike a failed refresh, which tries
          // again after a full period.
          if (answer.error) {
            RecordEvent(format, "failed", unit, ErrorFields(*answer.error));
            Emit(format, EventsOf(format).load_failed, unit, *answer.error);
            return;
          }
          Filled(format, unit, slot, answer.creative);
        },
        Delivery::Game);
  });
}

// A new advertisement in the view: loaded, an impression when it is on screen, a fresh refresh period.
void MediationNetwork::Filled(AdFormat format, const std::string& unit, ViewSlot& slot, size_t creative) {
  slot.info = MakeInfo(format, unit, "", creative);
  // Each new advertisement earns its own impression, so a refresh can be paid again in the same
  // view.
  slot.impression_done = false;
  slot.refresh_left = RefreshSeconds(format);
  if (AdView* v = overlay_.Find(slot.view)) {
    v->filled = true;
    v->creative = CreativeAt(creative);
  }
  RecordEvent(format, "loaded", unit, {{"creative", slot.info.creative_id}});
  Emit(format, EventsOf(format).loaded, unit, slot.info);
  // Both do nothing while the view is hidden; SetVisible calls the same pair when it comes on
  // screen.
  MaybeImpression(format, unit);
  StartRefreshClock(format, unit);
}

void MediationNetwork::StartRefreshClock(AdFormat format, const std::string& unit) {
  ViewSlot* slot = FindView(format, unit, nullptr);
  AdView* v = slot ? overlay_.Find(slot->view) : nullptr;
  // `visible_since` at zero or above means a clock is already running; a second start would queue
  // another wake-up and lose the time already counted.
  if (!v || !v->visible || !v->filled || slot->refreshing || slot->visible_since >= 0) return;
  if (RefreshSeconds(format) <= 0) return;
  slot->visible_since = Now();
  const uint64_t token = ++slot->refresh_token;
  // Waits only for what is left: with a 30-second period and 10 seconds already on screen, the
  // wake-up comes after 20.
  Later(std::max(0.0, slot->refresh_left), [this, format, unit, token] { Refresh(format, unit, token); });
}

void MediationNetwork::StopRefreshClock(ViewSlot& slot) {
  // A clock that is not running has nothing to subtract, so hiding twice takes the time off once.
  if (slot.visible_since < 0) return;
  slot.refresh_left = std::max(0.0, slot.refresh_left - (Now() - slot.visible_since));
  slot.visible_since = -1;
  // The queued wake-up is not cancelled; it arrives with the old token and Refresh ignores it.
  ++slot.refresh_token;
}

// The refresh loads while the old advertisement stays on screen.
void MediationNetwork::Refresh(AdFormat format, const std::string& unit, uint64_t token) {
  auto it = views_.find({format, unit});
  if (it == views_.end() || it->second.refresh_token != token) return;
  ViewSlot& slot = it->second;
  slot.visible_since = -1;
  // Keeps StartRefreshClock from starting a clock if the view is hidden and shown again during the
  // load; `refresh_left` still holds its old value then.
  slot.refreshing = true;
  RecordEvent(format, "load", unit, {{"reason", "refresh"}});
  const uint64_t generation = ++slot.generation;
  OnThread(LoadSeconds(format), [this, format, unit, generation] {
    LoadAnswer answer = DecideLoad(format);
    ToFrame(
        [this, format, unit, generation, answer] {
          auto it = views_.find({format, unit});
          if (it == views_.end() || it->second.generation != generation) return;
          ViewSlot& slot = it->second;
          slot.refreshing = false;
          if (!answer.error) return Filled(format, unit, slot, answer.creative);
          RecordEvent(format, "failed", unit, ErrorFields(*answer.error));
          // The old advertisement stays and a full period passes before the next try.
          slot.refresh_left = RefreshSeconds(format);
          StartRefreshClock(format, unit);
          Emit(format, EventsOf(format).load_failed, unit, *answer.error);
        },
        Delivery::Game);
  });
}

// `call` names the public request for the warning; internal lookups pass null and stay silent
// about a missing view. The pointer holds until the slot is erased.
MediationNetwork::ViewSlot* MediationNetwork::FindView(AdFormat format, const std::string& unit, const char* call) {
  auto it = views_.find({format, unit});
  if (it != views_.end()) return &it->second;
  if (call)
    engine::Log::Warning(std::string("Mediation network: ") + call + " for " + std::string(AdFormatName(format)) + " " +
                         unit + ", which was never created");
  return nullptr;
}

void MediationNetwork::MaybeImpression(AdFormat format, const std::string& unit) {
  ViewSlot* slot = FindView(format, unit, nullptr);
  AdView* v = slot ? overlay_.Find(slot->view) : nullptr;
  if (!v || !v->visible || !v->filled || slot->impression_done) return;
  // Set before the delayed event, so hiding and showing the view in between does not count twice.
  slot->impression_done = true;
  // A copy, so a refresh during the delay cannot change what is paid for.
  const AdInfo info = slot->info;
  Later(
      EventDelay(uint64_t(slot->view)),
      [this, format, unit, info] {
        RecordEvent(format, "impression", unit);
        RecordEvent(format, "paid", unit, PaidFields(info));
        Emit(format, EventsOf(format).revenue_paid, unit, info);
      },
      Delivery::Game);
}

void MediationNetwork::SetVisible(AdFormat format, const std::string& unit, bool visible) {
  ViewSlot* slot = FindView(format, unit, visible ? "show" : "hide");
  if (!slot) return;
  // Changed before the calls below, which both test the view's visibility.
  if (AdView* v = overlay_.Find(slot->view)) v->visible = visible;
  RecordEvent(format, visible ? "show" : "hide", unit);
  if (!visible) return StopRefreshClock(*slot);
  MaybeImpression(format, unit);
  StartRefreshClock(format, unit);
}

void MediationNetwork::SetPosition(AdFormat format, const std::string& unit, AdPosition position) {
  ViewSlot* slot = FindView(format, unit, "a new position");
  if (!slot) return;
  if (AdView* v = overlay_.Find(slot->view)) v->position = position;
}

// Silent when there is no such view, because CreateView calls it for new units as well. The
// overlay id is in the slot, so the view is removed before the slot is erased.
void MediationNetwork::DestroyView(AdFormat format, const std::string& unit) {
  auto it = views_.find({format, unit});
  if (it == views_.end()) return;
  overlay_.Remove(it->second.view);
  views_.erase(it);
}

void MediationNetwork::SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                               const std::string& value) {
  if (ViewSlot* slot = FindView(AdFormat::Banner, unit, "an extra parameter")) slot->extras[key] = value;
}

// The colour is kept on the overlay view. Filled changes only the creative and the filled flag, so
// a refresh keeps the colour, while creating the banner again loses it.
void MediationNetwork::SetBannerBackgroundColor(const std::string& unit, engine::Color color) {
  ViewSlot* slot = FindView(AdFormat::Banner, unit, "a background colour");
  if (AdView* v = slot ? overlay_.Find(slot->view) : nullptr) v->background = color;
}

// As with the colour, the width lasts through refreshes but not through a new CreateView.
void MediationNetwork::SetBannerWidth(const std::string& unit, float pixels) {
  ViewSlot* slot = FindView(AdFormat::Banner, unit, "a width");
  if (AdView* v = slot ? overlay_.Find(slot->view) : nullptr) v->width_px = pixels;
}

}  // namespace services
