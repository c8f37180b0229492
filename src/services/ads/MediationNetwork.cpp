// The network's thread waits out each load and decides its fill, then hands the answer to the frame
// loop, where the slots live and the events are raised. Every event also becomes a trace record.
#include "services/ads/MediationNetwork.h"

#include "engine/core/Log.h"

namespace services {
namespace {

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

// The amount stays in whole millionths, so the trace holds an exact integer: 12500 rather than
// 0.0125.
nlohmann::json PaidFields(const AdInfo& info) {
  return {{"placement", info.placement}, {"value_micros", info.revenue.value_micros}, {"currency", info.revenue.currency},
          {"precision", info.revenue.precision}, {"source", info.network_name}};
}

}  // namespace

MediationNetwork::MediationNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled, std::string sdk_key)
    : AdNetworkBase(AdNetworkKind::Mediation, overlay, std::move(recorder), enabled), sdk_key_(std::move(sdk_key)) {}

// The network stops before its views go, because queued callbacks capture this. The views' click
// handlers capture it too, so they must leave the overlay before the object ends.
MediationNetwork::~MediationNetwork() {
  Stop();
  for (auto& [key, slot] : views_) overlay_.Remove(slot.view);
}

// Formats without a set of their own share the interstitial events through the default case.
MediationNetwork::Events& MediationNetwork::EventsOf(AdFormat format) {
  switch (format) {
    case AdFormat::Rewarded: return rewarded;
    case AdFormat::Banner: return banner;
    case AdFormat::Mrec: return mrec;
    default: return interstitial;
  }
}

// The placement is empty for a load, since it is known only at the show. The creative is an index,
// resolved to its id here.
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
  RecordEvent(std::nullopt, "init", "");
  if (!enabled()) {
    engine::Log::Warning("Mediation network: ads are off for this run; it does not start");
    return;
  }
  if (sdk_key != sdk_key_) {
    engine::Log::Error("Mediation network: the SDK key is not this application's; it does not start");
    return;
  }
  // A repeated call while starting or started leaves only its trace record, so on_initialized is
  // not raised twice.
  if (initializing_ || initialized_) return;
  initializing_ = true;
  Later(InitSeconds(), [this] {
    // Set before the event, so that a handler of on_initialized can start loading at once.
    initialized_ = true;
    RecordEvent(std::nullopt, "initialized", "");
    on_initialized.Raise();
  });
}

// Loads fail (in a later frame, as everything the network answers) while it has not started.
bool MediationNetwork::CanLoad(AdFormat format, const std::string& unit) {
  RecordEvent(format, "load", unit);
  if (initialized_) return true;
  AdError error = enabled() ? AdError{kAdErrorNotInitialized, "The SDK is not initialised"}
                            : AdError{kAdErrorAdsOff, "Ads are off: the services settings are not usable"};
  // The caller gets false immediately but the event comes later, so a handler never runs inside
  // the load call. The unit and error are captured by value because the caller's are gone by then.
  Later(0, [this, format, unit, error] {
    RecordEvent(format, "failed", unit, ErrorFields(error));
    Emit(format, EventsOf(format).load_failed, unit, error);
  });
  return false;
}

// Takes one unit from empty through loading to ready. The fill is decided on the network's thread,
// while the slot is changed only on the frame loop, which is why full_screen_ needs no lock.
void MediationNetwork::LoadFullScreen(AdFormat format, const std::string& unit) {
  if (!CanLoad(format, unit)) return;
  FullScreenSlot& slot = full_screen_[{format, unit}];
  if (slot.loading || slot.ready) return;
  slot.loading = true;
  const uint64_t generation = ++slot.generation;
  OnThread(LoadSeconds(format), [this, format, unit, generation] {
    LoadAnswer answer = DecideLoad(format);
    ToFrame([this, format, unit, generation, answer] {
      // Looked up again by key rather than captured by reference, and the answer counts only if it
      // belongs to the load the slot last started.
      FullScreenSlot& s = full_screen_[{format, unit}];
      if (s.generation != generation) return;
      // Cleared before any event, so a load_failed handler can ask for the same unit again without
      // the request being ignored.
      s.loading = false;
      if (answer.error) {
        RecordEvent(format, "failed", unit, ErrorFields(*answer.error));
        Emit(format, EventsOf(format).load_failed, unit, *answer.error);
        return;
      }
      // Stored before loaded is raised, so a handler can show the advertisement straight away.
      s.ready = answer.creative;
      AdInfo info = MakeInfo(format, unit, "", answer.creative);
      RecordEvent(format, "loaded", unit, {{"creative", info.creative_id}});
      Emit(format, EventsOf(format).loaded, unit, info);
    });
  });
}

bool MediationNetwork::IsReady(AdFormat format, const std::string& unit) const {
  // Uses find, as operator[] would create a slot just for asking.
  auto it = full_screen_.find({format, unit});
  return it != full_screen_.end() && it->second.ready.has_value();
}

// Spends the loaded advertisement and puts a view on the overlay, whose callbacks and timers raise
// the remaining events. Each failure goes through fail and raises display_failed later, without
// adding a view.
void MediationNetwork::ShowFullScreen(AdFormat format, const std::string& unit, const std::string& placement) {
  RecordEvent(format, "show", unit, {{"placement", placement}});
  FullScreenSlot& slot = full_screen_[{format, unit}];
  // A show that is not ready still needs an AdInfo for its failure event, so creative 0 stands in.
  const size_t creative = slot.ready.value_or(0);
  const AdInfo info = MakeInfo(format, unit, placement, creative);
  auto fail = [&](AdError error) {
    Later(0, [this, format, unit, error, info] {
      RecordEvent(format, "show_failed", unit, ErrorFields(error));
      Emit(format, EventsOf(format).display_failed, unit, error, info);
    });
  };
  if (!slot.ready) return fail({kAdErrorNotReady, "The advertisement is not ready"});
  // Emptied before the display check, so a failed display also uses up the advertisement and the
  // unit must be loaded again. The creative index was copied above.
  slot.ready.reset();
  if (DisplayFails(format)) return fail({kAdErrorDisplayFailed, "The advertisement failed to display"});

  AdView view;
  view.network = kind();
  view.format = format;
  view.unit = unit;
  view.placement = placement;
  view.creative = CreativeAt(creative);
  view.visible = view.filled = true;
  // A rewarded view can be closed from the start, with a close countdown of 0 and a reward
  // countdown of 5 seconds. An interstitial starts unclosable, with 3 and 0.
  view.closable = format == AdFormat::Rewarded;
  view.close_seconds = format == AdFormat::Rewarded ? 0 : kInterstitialCloseSeconds;
  view.reward_seconds = format == AdFormat::Rewarded ? kRewardSeconds : 0;
  // The tap only queues the event, so game handlers do not run inside the overlay's own call. The
  // copied info keeps reporting this impression even if the unit is loaded again meanwhile.
  view.on_click = [this, format, unit, info] {
    Later(0, [this, format, unit, info] {
      RecordEvent(format, "click", unit, {{"placement", info.placement}});
      Emit(format, EventsOf(format).clicked, unit, info);
    });
  };
  view.on_close = [this, format, unit, info] {
    Later(0, [this, format, unit, info] {
      RecordEvent(format, "close", unit, {{"placement", info.placement}});
      Emit(format, EventsOf(format).hidden, unit, info);
    });
  };
  // The view is moved away here, so the timers below keep its id and look it up when they fire
  // instead of holding a pointer.
  const AdViewId id = overlay_.Add(std::move(view));
  // One callback raises both events, which keeps displayed ahead of revenue_paid.
  Later(0, [this, format, unit, info] {
    RecordEvent(format, "impression", unit, {{"placement", info.placement}});
    Emit(format, EventsOf(format).displayed, unit, info);
    RecordEvent(format, "paid", unit, PaidFields(info));
    Emit(format, EventsOf(format).revenue_paid, unit, info);
  });
  // The countdowns run on the network's thread; a view already closed hears nothing.
  if (format == AdFormat::Interstitial)
    Later(kInterstitialCloseSeconds, [this, id] {
      if (AdView* v = overlay_.Find(id)) v->closable = true;
    });
  if (format == AdFormat::Rewarded)
    Later(kRewardSeconds, [this, id, format, unit, info] {
      AdView* v = overlay_.Find(id);
      // No view means no reward: a player who closes after 4 seconds is gone when the 5-second
      // timer fires.
      if (!v) return;
      v->rewarded = true;
      AdReward reward;
      RecordEvent(format, "reward", unit, {{"placement", info.placement}, {"label", reward.label}, {"amount", reward.amount}});
      Emit(format, EventsOf(format).reward_received, unit, reward, info);
    });
}

// Any earlier view of the unit is removed first, since overwriting its slot would lose the id
// needed to take it off the overlay.
void MediationNetwork::CreateView(AdFormat format, const std::string& unit, AdPosition position) {
  DestroyView(format, unit);
  AdView view;
  view.network = kind();
  view.format = format;
  view.unit = unit;
  view.position = position;
  view.on_click = [this, format, unit] {
    // The slot is looked up at the tap, not at creation, because its info is filled only by a
    // successful load. Before that the event carries a default AdInfo.
    ViewSlot* slot = FindView(format, unit, nullptr);
    const AdInfo info = slot ? slot->info : AdInfo{};
    Later(0, [this, format, unit, info] {
      RecordEvent(format, "click", unit);
      Emit(format, EventsOf(format).clicked, unit, info);
    });
  };
  ViewSlot& slot = views_[{format, unit}];
  // The id must be in the slot before LoadView, whose answer finds the overlay view through it.
  slot.view = overlay_.Add(std::move(view));
  LoadView(format, unit);
}

// Works like LoadFullScreen, but the answer goes into a view that already exists and may already
// be shown.
void MediationNetwork::LoadView(AdFormat format, const std::string& unit) {
  if (!CanLoad(format, unit)) return;
  const uint64_t generation = ++views_[{format, unit}].generation;
  OnThread(LoadSeconds(format), [this, format, unit, generation] {
    LoadAnswer answer = DecideLoad(format);
    ToFrame([this, format, unit, generation, answer] {
      auto it = views_.find({format, unit});
      if (it == views_.end() || it->second.generation != generation) return;  // destroyed or replaced
      ViewSlot& slot = it->second;
      if (answer.error) {
        RecordEvent(format, "failed", unit, ErrorFields(*answer.error));
        Emit(format, EventsOf(format).load_failed, unit, *answer.error);
        return;
      }
      slot.info = MakeInfo(format, unit, "", answer.creative);
      // A new fill counts as a new impression, so it may earn again.
      slot.impression_done = false;
      if (AdView* v = overlay_.Find(slot.view)) {
        v->filled = true;
        v->creative = CreativeAt(answer.creative);
      }
      RecordEvent(format, "loaded", unit, {{"creative", slot.info.creative_id}});
      Emit(format, EventsOf(format).loaded, unit, slot.info);
      // Covers a view shown before its load finished: SetVisible found it unfilled then, so the
      // impression is raised from here.
      MaybeImpression(format, unit);
    });
  });
}

// A null call makes the lookup silent, for internal use; otherwise the text names the request in
// the warning. The pointer stays valid until DestroyView erases the slot, as map nodes do not
// move.
MediationNetwork::ViewSlot* MediationNetwork::FindView(AdFormat format, const std::string& unit, const char* call) {
  auto it = views_.find({format, unit});
  if (it != views_.end()) return &it->second;
  if (call) engine::Log::Warning(std::string("Mediation network: ") + call + " for " + std::string(AdFormatName(format)) + " " + unit + ", which was never created");
  return nullptr;
}

// Called both after a fill and after a show, so whichever comes second raises the impression. Show
// at 1 s and fill at 2 s pays at 2 s; fill at 1 s and show at 4 s pays at 4 s.
void MediationNetwork::MaybeImpression(AdFormat format, const std::string& unit) {
  ViewSlot* slot = FindView(format, unit, nullptr);
  AdView* v = slot ? overlay_.Find(slot->view) : nullptr;
  if (!v || !v->visible || !v->filled || slot->impression_done) return;
  // Marked before the event is queued, so hiding and showing again in the meantime cannot pay
  // twice.
  slot->impression_done = true;
  const AdInfo info = slot->info;
  Later(0, [this, format, unit, info] {
    RecordEvent(format, "impression", unit);
    RecordEvent(format, "paid", unit, PaidFields(info));
    Emit(format, EventsOf(format).revenue_paid, unit, info);
  });
}

void MediationNetwork::SetVisible(AdFormat format, const std::string& unit, bool visible) {
  ViewSlot* slot = FindView(format, unit, visible ? "show" : "hide");
  if (!slot) return;
  // Hiding leaves impression_done alone, so showing the same fill again earns nothing more.
  if (AdView* v = overlay_.Find(slot->view)) v->visible = visible;
  RecordEvent(format, visible ? "show" : "hide", unit);
  if (visible) MaybeImpression(format, unit);
}

void MediationNetwork::SetPosition(AdFormat format, const std::string& unit, AdPosition position) {
  ViewSlot* slot = FindView(format, unit, "a new position");
  if (!slot) return;
  // The position lives only in the overlay's view; a recreated view takes the one given to
  // CreateView.
  if (AdView* v = overlay_.Find(slot->view)) v->position = position;
}

void MediationNetwork::DestroyView(AdFormat format, const std::string& unit) {
  auto it = views_.find({format, unit});
  // An unknown unit is no error, which lets CreateView call this for a unit's first view too.
  if (it == views_.end()) return;
  overlay_.Remove(it->second.view);
  // Also drops the slot's info and extras, and ends any pointer FindView gave for it.
  views_.erase(it);
}

void MediationNetwork::SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
  // Kept in the slot only, not passed to the overlay; a later value for the same key replaces the
  // earlier one.
  if (ViewSlot* slot = FindView(AdFormat::Banner, unit, "an extra parameter")) slot->extras[key] = value;
}

void MediationNetwork::SetBannerBackgroundColor(const std::string& unit, engine::Color color) {
  ViewSlot* slot = FindView(AdFormat::Banner, unit, "a background colour");
  // Set on the current view alone, so it has to be given again after the banner is recreated.
  if (AdView* v = slot ? overlay_.Find(slot->view) : nullptr) v->background = color;
}

void MediationNetwork::SetBannerWidth(const std::string& unit, float pixels) {
  ViewSlot* slot = FindView(AdFormat::Banner, unit, "a width");
  if (AdView* v = slot ? overlay_.Find(slot->view) : nullptr) v->width_px = pixels;
}

}  // namespace services
