// Decisions under the network's lock, records handed to the frame loop when made elsewhere.
#include "services/ads/AdNetworkBase.h"

#include "services/overlay/ServiceOverlay.h"

namespace services {
namespace {
// Each network draws its fills from a fixed seed, so a simulated run repeats exactly.
uint32_t SeedOf(AdNetworkKind kind) { return kind == AdNetworkKind::Mediation ? 1001u : 2002u; }
}  // namespace

// Must be constructed on the frame loop: the constructing thread is remembered as "main", and
// RecordEvent calls the recorder directly there.
AdNetworkBase::AdNetworkBase(AdNetworkKind kind, ServiceOverlay& overlay, AdRecorder recorder, bool enabled)
    : overlay_(overlay),
      kind_(kind),
      recorder_(std::move(recorder)),
      enabled_(enabled),
      frame_thread_(std::this_thread::get_id()),
      behaviour_(NetworkBehaviour::Defaults(kind)),
      random_(SeedOf(kind)) {}

// By now a derived class's members are gone, so a derived class whose callbacks use its own
// members has to call Stop in its own destructor, as AdManagerNetwork does.
AdNetworkBase::~AdNetworkBase() { thread_.Stop(); }

// Holds the lock for the whole change, so a load decision sees it entirely or not at all.
std::string AdNetworkBase::ChangeBehaviour(const nlohmann::json& change) {
  std::lock_guard lock(mutex_);
  return ApplyBehaviourChange(change, kind_, behaviour_);
}

NetworkBehaviour AdNetworkBase::behaviour() const {
  std::lock_guard lock(mutex_);
  return behaviour_;
}

// Ads being off wins over a forced error, and that over the fill chance. The first two draw no
// random number, so they do not shift later rolls.
AdNetworkBase::LoadAnswer AdNetworkBase::DecideLoad(AdFormat format) {
  std::lock_guard lock(mutex_);
  const FormatBehaviour& b = behaviour_.Of(format);
  if (!enabled_) return {AdError{kAdErrorAdsOff, "Ads are off: the services settings are not usable"}, 0};
  if (b.fail) return {b.fail, 0};
  const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
  // With a fill of 0.7, a roll of 0.69 fills and 0.7 does not; a fill of 0 never fills.
  if (roll >= b.fill) return {AdError{kAdErrorNoFill, "No fill"}, 0};  // a roll is always below 1
  const size_t count = overlay_.creatives().creatives.size();
  // One rotation serves all formats and moves only on a fill: three creatives come as 0, 1, 2, 0.
  return {std::nullopt, count ? next_creative_++ % count : 0};
}

// This and the getters below lock a mutex that is not recursive, so none may be called with it
// held.
double AdNetworkBase::LoadSeconds(AdFormat format) const {
  std::lock_guard lock(mutex_);
  return behaviour_.Of(format).load_seconds;
}

double AdNetworkBase::InitSeconds() const {
  std::lock_guard lock(mutex_);
  return behaviour_.init_seconds;
}

bool AdNetworkBase::DisplayFails(AdFormat format) const {
  std::lock_guard lock(mutex_);
  return behaviour_.Of(format).display_fails;
}

bool AdNetworkBase::AnswersTwice(AdFormat format) const {
  std::lock_guard lock(mutex_);
  return behaviour_.Of(format).answers_twice;
}

AdRevenue AdNetworkBase::RevenueOf(AdFormat format) const {
  std::lock_guard lock(mutex_);
  AdRevenue r;
  r.value_micros = behaviour_.Of(format).revenue_micros;
  return r;
}

const Creative& AdNetworkBase::CreativeAt(size_t index) const {
  const auto& all = overlay_.creatives().creatives;
  return all[index % all.size()];
}

// The wait happens on the network's clock and only then does `fn` cross to the frame loop; it runs
// once, even for a format that answers twice.
void AdNetworkBase::Later(double seconds, std::function<void()> fn) {
  thread_.Post(seconds, [this, fn = std::move(fn)] { thread_.ToFrame(fn); });
}

void AdNetworkBase::RecordEvent(std::optional<AdFormat> format, std::string_view event, const std::string& unit,
                                nlohmann::json extra) {
  // Decided before any handover, so the record names the thread the event happened on, not the one
  // that writes it.
  const bool main = std::this_thread::get_id() == frame_thread_;
  nlohmann::json fields = {{"network", AdNetworkName(kind_)}, {"event", event}, {"thread", main ? "main" : "sdk"}};
  if (format) fields["format"] = AdFormatName(*format);
  if (!unit.empty()) fields["unit"] = unit;
  // Copied last, so a key in `extra` replaces a standard field of the same name.
  for (auto& [key, value] : extra.items()) fields[key] = value;
  if (main) {
    if (recorder_) recorder_("ad", fields);
    return;
  }
  // The recorder is called on the frame loop only; records made elsewhere wait for the handover.
  thread_.ToFrame([this, fields = std::move(fields)] {
    if (recorder_) recorder_("ad", fields);
  });
}

}  // namespace services
