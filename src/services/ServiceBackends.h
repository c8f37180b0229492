// What one program's outside services are: the implementation behind each interface the game sees,
// and the per-frame work those implementations need. The hub owns one and steps it; it never knows
// which implementations they are, so a platform's binding is a new ServiceBackends and nothing else.
#pragma once

#include <filesystem>
#include <memory>

namespace services {

class ServiceHub;
struct ServicesSettingsRead;
class HttpClient;
class RemoteConfig;
class MediationSdk;
class AdManagerSdk;
class Toasts;
class AnalyticsSink;
class InAppReview;

class ServiceBackends {
 public:
  virtual ~ServiceBackends() = default;

  // Once, from the hub's Configure: builds the services. `read` is the hub's own (it outlives the
  // backends); with any problem in it the services run "off". `file` may be empty (no settings file).
  virtual void Start(const ServicesSettingsRead& read, const std::filesystem::path& file) = 0;

  // After Start only.
  virtual HttpClient& http() = 0;
  virtual RemoteConfig& remote_config() = 0;
  virtual MediationSdk& mediation() = 0;
  virtual AdManagerSdk& admanager() = 0;
  virtual Toasts& toasts() = 0;
  virtual AnalyticsSink& analytics() = 0;
  virtual InAppReview& review() = 0;

  // Frame loop, at the start of every frame after the hub has polled the HTTP answers, also while a
  // full-screen advertisement suspends the game (nothing may reach the game then): completions.
  virtual void Pump() = 0;
  // Frame loop, late in every frame, suspended or not.
  virtual void Publish() {}
  // Frame loop: waits until work on the services' own threads is done (the simulator's dumps).
  virtual void Settle() {}
  // On quit, once, after Start: stops the services' threads; nothing is delivered afterwards and
  // every call stays harmless.
  virtual void Stop() = 0;
};

// The backends this program was built with: the one file per platform (PlatformBackends.cpp here,
// the stand-ins) that the hub uses unless its composition gave it others first (UseBackends).
std::unique_ptr<ServiceBackends> MakePlatformBackends(ServiceHub& hub);

}  // namespace services
