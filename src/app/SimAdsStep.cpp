// The online-services steps act through the same paths a player and a device do: taps go through the
// input queue, behaviour changes through the networks' own settings.
#include "app/SimAdsStep.h"

#include <chrono>
#include <set>
#include <thread>

#include "app/SimSteps.h"
#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/MRECCollapManager.h"
#include "game/ads/SecondaryAdsManager.h"
#include "game/ui/UIManager.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/ads/AdBehaviour.h"
#include "services/http/HttpClient.h"
#include "services/overlay/ServiceOverlay.h"
#include "services/remoteconfig/RemoteConfigService.h"

namespace mixstage {
namespace {

using engine::Json;

// A wait for the reward or the close button longer than this is a script waiting for nothing.
constexpr double kLongestAdWait = 60;
// Real seconds a script waits for outside servers before it gives up.
constexpr double kLongestNetworkWait = 30;

const std::set<std::string> kTargets = {"close",         "creative",      "banner",        "mrec",
                                        "collapsible",   "collapse",      "expand",        "review_star_1",
                                        "review_star_2", "review_star_3", "review_star_4", "review_star_5",
                                        "review_submit", "review_not_now"};

void Tap(SimRun& run, const std::string& target) {
  std::string why;
  std::optional<engine::Vec2> at =
      services::StandInServices::Of(services::ServiceHub::Of(run.engine)).overlay().TargetPoint(target, why);
  if (!at) return run.Fail("cannot tap \"" + target + "\": " + why);
  run.engine.input().Push({engine::PointerAction::Down, *at});
  run.StepFrame();
  if (run.end != SimRun::End::None) return;
  run.engine.input().Push({engine::PointerAction::Up, *at});
  run.StepFrame();
}

void Wait(SimRun& run, const std::string& what) {
  services::ServiceOverlay& overlay = services::StandInServices::Of(services::ServiceHub::Of(run.engine)).overlay();
  const services::AdView* view = overlay.full_screen();
  if (!view) return run.Fail("\"wait\": \"" + what + "\" needs a full-screen advertisement on screen");
  if (what == "reward" && view->format != services::AdFormat::Rewarded)
    return run.Fail("\"wait\": \"reward\" needs a rewarded advertisement on screen");
  for (long long n = WaitFrames(kLongestAdWait); n > 0 && run.end == SimRun::End::None; --n) {
    view = overlay.full_screen();
    if (!view) return run.Fail("the advertisement closed before the " + what);
    if (what == "reward" ? view->rewarded : view->closable) return;
    run.StepFrame();
  }
  if (run.end == SimRun::End::None) run.Fail("no " + what + " within " + std::to_string(int(kLongestAdWait)) + " s");
}

// Whether an advertisement stands between the player and the game: one on the whole screen, or the
// ad-break popup that counts down to one.
bool AdInTheWay(SimRun& run) {
  if (services::StandInServices::Of(services::ServiceHub::Of(run.engine)).overlay().full_screen()) return true;
  UIManager* ui = run.engine.scenes().FindActiveComponent<UIManager>();
  if (!ui) return false;
  for (UIBase* view : ui->Views())
    if (view->GetName() == "BreakAdsPopup" && view->IsShowing()) return true;
  return false;
}

// A player who puts every advertisement away as soon as it lets them, without losing what they asked
// for: frames for `seconds`, with a tap on the close button of a full-screen advertisement once it
// works (of a rewarded one once it has rewarded), and on the collapse button of an expanded banner;
// then on, at most a minute more, until no advertisement is in the way of the next step.
void DismissFor(SimRun& run, double seconds) {
  services::ServiceOverlay& overlay = services::StandInServices::Of(services::ServiceHub::Of(run.engine)).overlay();
  const long long frames = WaitFrames(seconds), longest = frames + WaitFrames(60);
  for (long long n = 0; n < longest && run.end == SimRun::End::None; ++n) {
    if (n >= frames && !AdInTheWay(run)) return;
    const services::AdView* view = overlay.full_screen();
    std::string why;
    std::optional<engine::Vec2> at;
    const bool done = view && view->closable && (view->format != services::AdFormat::Rewarded || view->rewarded);
    if (done) at = overlay.TargetPoint("close", why);
    if (!view) at = overlay.TargetPoint("collapse", why);
    if (at) {
      run.engine.input().Push({engine::PointerAction::Down, *at});
      run.StepFrame();
      if (run.end != SimRun::End::None || ++n >= longest) return;
      run.engine.input().Push({engine::PointerAction::Up, *at});
    }
    run.StepFrame();
  }
}

// The facade's operations a script may call as the game's shell does; the first three complete
// through a callback.
const std::set<std::string> kCalls = {"ShowAdUnit", "ShowRewardVideo",   "ShowAdIfAvailable", "SetDone",   "ShowBanner",
                                      "HideBanner", "ShowMRECsBottom",   "ShowMRECsLeft",     "HideMRECs", "ShowCollap",
                                      "HideCollap", "HideAndStopCollap", "LoadBannerAds"};

// A callback that writes {"type": "call_done", "call", "id", "thread"} each time it runs.
std::function<void()> Completion(Trace* trace, std::string call, int id, std::string what = "call_done") {
  // Taken when the callback is made, so "main" means the thread that runs the script step, and the
  // comparison is made on whichever thread the callback later runs. The trace is held by pointer
  // and has to outlive the callback; RunSimProgram declares it before the engine for that order of
  // destruction.
  const std::thread::id main = std::this_thread::get_id();
  return [trace, call, id, what, main] {
    trace->Event(what, {{"call", call}, {"id", id}, {"thread", std::this_thread::get_id() == main ? "main" : "other"}});
  };
}

void Perform(SimRun& run, const Json& a, int id);

void Call(SimRun& run, const Json& a) {
  static int next_id = 0;
  const std::string call = a["call"].get<std::string>();
  const int id = ++next_id;
  Json fields = {{"call", call}, {"id", id}};
  if (a.contains("placement")) fields["placement"] = a["placement"];
  // The game's code does not run while a full-screen advertisement suspends it: the shell's request
  // comes when it runs again.
  const bool held = run.engine.app().suspended();
  if (held) fields["held"] = true;
  run.trace.Event("call", fields);
  if (!held) return Perform(run, a, id);
  run.when_running.push_back([&run, a, id] {
    run.trace.Event("call_run", {{"call", a["call"]}, {"id", id}});
    Perform(run, a, id);
  });
}

void Perform(SimRun& run, const Json& a, int id) {
  const std::string call = a["call"].get<std::string>();
  const std::string placement = a.value("placement", "");
  Trace* trace = &run.trace;
  AdsManager* facade = AdsManager::instance.get();
  if (call == "ShowAdIfAvailable") {
    AppOpenAdManager* appOpen = AppOpenAdManager::instance.get();
    if (!appOpen) return run.Fail("there is no AppOpenAdManager in the program");
    return appOpen->ShowAdIfAvailable(Completion(trace, call, id));
  }
  if (call == "ShowCollap" || call == "HideCollap" || call == "HideAndStopCollap") {
    auto* overlay = GamePortrait::MRECCollapManager::Instance();
    if (call == "ShowCollap") overlay->ShowCollap();
    if (call == "HideCollap") overlay->HideCollap();
    if (call == "HideAndStopCollap") overlay->HideAndStopCollap();
    return;
  }
  if (call == "LoadBannerAds") {
    SecondaryAdsManager* secondary = SecondaryAdsManager::instance.get();
    if (!secondary) return run.Fail("there is no SecondaryAdsManager in the program");
    return secondary->LoadBannerAds();
  }
  if (!facade) return run.Fail("there is no AdsManager in the program");
  if (call == "ShowAdUnit")
    facade->ShowAdUnit(Completion(trace, call, id), placement, Completion(trace, call, id, "call_has_ad"),
                       a.value("ignore_ads_interval", false));
  else if (call == "ShowRewardVideo") facade->ShowRewardVideo(Completion(trace, call, id), placement);
  else if (call == "SetDone") facade->SetDone();
  else if (call == "ShowBanner") facade->ShowBanner();
  else if (call == "HideBanner") facade->HideBanner();
  else if (call == "ShowMRECsBottom") facade->ShowMRECsBottom();
  else if (call == "ShowMRECsLeft") facade->ShowMRECsLeft();
  else if (call == "HideMRECs") facade->HideMRECs();
}

}  // namespace

bool IsNetworksChoice(const Json& a) { return a.is_object() && a.size() == 1 && a.contains("networks"); }

std::string ValidateAds(const Json& a) {
  if (!a.is_object() || a.empty()) return "\"ads\" takes an object: network behaviour, \"tap\" or \"wait\"";
  for (auto& [key, value] : a.items()) {
    if (key == "networks") {
      if (value != "plain" && value != "shipped") return "ads \"networks\" takes \"plain\" or \"shipped\"";
    } else if (key == "resume_seconds") {
      services::AdsBehaviour scratch;
      if (std::string why = services::ApplyAdsChange({{"resume_seconds", value}}, scratch); !why.empty()) return why;
    } else if (key == "dismiss_for") {
      if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= 86400))
        return "ads \"dismiss_for\" takes seconds from 0 to 86400";
    } else if (key == "tap") {
      if (!value.is_string() || !kTargets.contains(value.get<std::string>()))
        return "unknown ads tap target " + value.dump();
    } else if (key == "wait") {
      if (value != "reward" && value != "close_button") return "ads \"wait\" takes \"reward\" or \"close_button\"";
    } else if (key == "call") {
      if (!value.is_string() || !kCalls.contains(value.get<std::string>())) return "unknown ads call " + value.dump();
    } else if (key == "placement") {
      if (!value.is_string()) return "ads \"placement\" takes text";
      if (!a.contains("call")) return "ads \"placement\" goes with a \"call\"";
    } else if (key == "ignore_ads_interval") {
      if (!value.is_boolean()) return "ads \"ignore_ads_interval\" takes true or false";
      if (!a.contains("call")) return "ads \"ignore_ads_interval\" goes with a \"call\"";
    } else if (std::optional<services::AdNetworkKind> kind = services::AdNetworkFromName(key)) {
      services::NetworkBehaviour scratch = services::NetworkBehaviour::Defaults(*kind);
      if (std::string why = services::ApplyBehaviourChange(value, *kind, scratch); !why.empty()) return why;
    } else {
      return "unknown ads member \"" + key +
             "\" (networks, mediation, admanager, resume_seconds, tap, wait, dismiss_for, call, placement, "
             "ignore_ads_interval)";
    }
  }
  return "";
}

void RunAds(SimRun& run, const Json& a) {
  services::ServiceHub& hub = services::ServiceHub::Of(run.engine);
  Json behaviour = Json::object();
  for (const char* key : {"networks", "mediation", "admanager", "resume_seconds"})
    if (a.contains(key)) behaviour[key] = a[key];
  if (!behaviour.empty())
    if (std::string why = services::StandInServices::Of(hub).ChangeAdBehaviour(behaviour); !why.empty())
      return run.Fail(why);
  if (a.contains("call")) Call(run, a);
  if (run.end == SimRun::End::None && a.contains("tap")) Tap(run, a["tap"].get<std::string>());
  if (run.end == SimRun::End::None && a.contains("wait")) Wait(run, a["wait"].get<std::string>());
  if (run.end == SimRun::End::None && a.contains("dismiss_for")) DismissFor(run, a["dismiss_for"].get<double>());
}

std::string ValidateServices(const Json& a) {
  const char* usage =
      "\"services\" takes {\"dependency\": \"Available\", \"MissingSettings\", \"InvalidSettings\", "
      "\"ServiceDisabled\", \"UpdateRequired\" or \"real\"} or {\"wait\": \"network\"}";
  if (!a.is_object() || a.size() != 1) return usage;
  if (a.contains("wait")) return a["wait"] == "network" ? "" : usage;
  if (!a.contains("dependency") || !a["dependency"].is_string()) return usage;
  const std::string status = a["dependency"].get<std::string>();
  if (status != "real" && !services::DependencyStatusFromName(status)) return usage;
  return "";
}

void RunServices(SimRun& run, const Json& a) {
  services::ServiceHub& hub = services::ServiceHub::Of(run.engine);
  if (a.contains("wait")) {
    // Simulated time stands still while real servers answer, so the frames of the trace do not
    // depend on how fast they are; one frame then hands the answers over.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(int(kLongestNetworkWait));
    while (!hub.http().AllAnswered()) {
      if (std::chrono::steady_clock::now() > limit)
        return run.Fail("the network did not answer within " + std::to_string(int(kLongestNetworkWait)) + " s");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hub.HandOverAnswers();
    run.StepFrame();
    return;
  }
  const std::string status = a["dependency"].get<std::string>();
  services::StandInServices::Of(hub).remote_config_service().ForceDependencyStatus(
      status == "real" ? std::nullopt : services::DependencyStatusFromName(status));
}

}  // namespace mixstage
