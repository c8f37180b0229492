// Decisions on the side that makes them, records handed to the frame loop when made elsewhere.
#include "services/ads/AdNetworkBase.h"

#include <algorithm>

#include "services/overlay/ServiceOverlay.h"

namespace services {
namespace {
// Two sequences per network and seed: the frame loop's and the thread's.
uint32_t SeedOf(uint32_t seed, AdNetworkKind kind, bool thread) {
  // Network kind and side are mixed in with the seed, so one run seed starts unrelated sequences,
  // and extra draws on one side never shift the other's.
  std::seed_seq seq{seed, kind == AdNetworkKind::Mediation ? 1001u : 2002u, thread ? 7u : 3u};
  uint32_t out = 0;
  seq.generate(&out, &out + 1);
  return out;
}
}  // namespace

// Must be constructed on the frame loop, since RecordEvent tells the two sides apart by the thread
// remembered here. The thread starts with thread_, declared last, when the fields its jobs use
// already exist.
AdNetworkBase::AdNetworkBase(AdNetworkKind kind, ServiceOverlay& overlay, AdRecorder recorder, bool enabled)
    : overlay_(overlay),
      kind_(kind),
      recorder_(std::move(recorder)),
      enabled_(enabled),
      frame_thread_(std::this_thread::get_id()),
      behaviour_(NetworkBehaviour::Defaults(kind)),
      frame_random_(SeedOf(1, kind, false)),
      thread_behaviour_(behaviour_),
      thread_random_(SeedOf(1, kind, true)) {}

AdNetworkBase::~AdNetworkBase() { thread_.Stop(); }

void AdNetworkBase::Seed(uint32_t seed) {
  frame_random_.seed(SeedOf(seed, kind_, false));
  // The thread's sequence starts over with its next epoch.
  thread_.Post(0, [this, s = SeedOf(seed, kind_, true)] { thread_random_.seed(s); });
}

// An accepted change only marks the behaviour as changed; the thread keeps working with its old
// copy until the next Publish hands over the new one.
std::string AdNetworkBase::ChangeBehaviour(const nlohmann::json& change) {
  std::string why = ApplyBehaviourChange(change, kind_, behaviour_);
  if (why.empty()) behaviour_changed_ = true;
  return why;
}

void AdNetworkBase::SetBehaviour(const NetworkBehaviour& behaviour) {
  behaviour_ = behaviour;
  behaviour_changed_ = true;
}

void AdNetworkBase::Publish(double horizon) {
  std::function<void()> setup;
  // The behaviour is copied into the closure, so the frame loop may change its own while the epoch
  // runs. Unchanged, `setup` stays empty, which lets an idle epoch be skipped.
  if (std::exchange(behaviour_changed_, false)) setup = [this, b = behaviour_] { thread_behaviour_ = b; };
  thread_.Publish(horizon, std::move(setup));
}

AdNetworkBase::LoadAnswer AdNetworkBase::DecideLoad(AdFormat format) {
  const FormatBehaviour& b = Behaviour().Of(format);
  // The fixed failures come before the fill draw, so ads that are off or a forced error use up no
  // random number.
  if (!enabled_) return {AdError{kAdErrorAdsOff, "Ads are off: the services settings are not usable"}, 0};
  if (b.fail) return {b.fail, 0};
  if (!Chance(b.fill, Random())) return {AdError{kAdErrorNoFill, "No fill"}, 0};
  const size_t count = overlay_.creatives().creatives.size();
  // Creatives take turns over all formats: with three of them, successive fills get 0, 1, 2, 0. A
  // failed load does not advance the turn.
  return {std::nullopt, count ? next_creative_++ % count : 0};
}

double AdNetworkBase::LoadSeconds(AdFormat format) {
  const FormatBehaviour& b = Behaviour().Of(format);
  return Spread(b.load_seconds, b.load_jitter_seconds, Random());
}

double AdNetworkBase::InitSeconds() {
  const NetworkBehaviour& b = Behaviour();
  return Spread(b.init_seconds, b.init_jitter_seconds, Random());
}

double AdNetworkBase::EventDelay(uint64_t key) {
  const double delay = Spread(0, Behaviour().event_seconds, Random());
  // last_event_ belongs to the frame loop, so the network's thread gets the plain draw.
  if (OnNetworkThread()) return delay;
  const double now = Now();
  double& last = last_event_[key];
  // If the last event is due at 10.3 and a new one at 10.1 draws 0.05, its 10.15 is raised to 10.3
  // and 0.2 is returned.
  const double due = std::max(now + delay, last);
  last = due;
  return due - now;
}

bool AdNetworkBase::DisplayFails(AdFormat format) {
  const FormatBehaviour& b = Behaviour().Of(format);
  return b.display_fails || Chance(b.display_fail_rate, Random());
}

AdRevenue AdNetworkBase::RevenueOf(AdFormat format) const {
  AdRevenue r;
  r.value_micros = Behaviour().Of(format).revenue_micros;
  return r;
}

const Creative& AdNetworkBase::CreativeAt(size_t index) const {
  const auto& all = overlay_.creatives().creatives;
  return all[index % all.size()];
}

void AdNetworkBase::Later(double seconds, std::function<void()> fn, Delivery delivery) {
  // Two steps: the job comes due on the network's thread, then the hand-over carries that moment,
  // so a frame before it does not run `fn`.
  thread_.Post(seconds, [this, fn = std::move(fn), delivery] { thread_.ToFrame(fn, delivery); });
}

void AdNetworkBase::RecordEvent(std::optional<AdFormat> format, std::string_view event, const std::string& unit,
                                nlohmann::json extra) {
  const bool main = std::this_thread::get_id() == frame_thread_;
  nlohmann::json fields = {{"network", AdNetworkName(kind_)}, {"event", event}, {"thread", main ? "main" : "sdk"}};
  if (format) fields["format"] = AdFormatName(*format);
  if (!unit.empty()) fields["unit"] = unit;
  // Copied last, so an entry in `extra` replaces a standard field of the same name.
  for (auto& [key, value] : extra.items()) fields[key] = value;
  if (main) {
    if (recorder_) recorder_("ad", fields);
    return;
  }
  // The recorder is called only on the frame loop. The default delivery keeps records flowing
  // while the game's events are held.
  thread_.ToFrame([this, fields = std::move(fields)] {
    if (recorder_) recorder_("ad", fields);
  });
}

}  // namespace services
