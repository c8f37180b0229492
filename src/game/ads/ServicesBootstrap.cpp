// The readiness checks and the hand-over to the remote configuration.
#include "game/ads/ServicesBootstrap.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ads/RemoteConfigControl.h"
#include "services/ServiceHub.h"

// Polls the remote services until they are available, then starts RemoteConfigControl. Awake keeps
// a single registered instance, and Start launches the CheckUntilReady coroutine, whose answers
// come back through OnDependencyChecked. The two share isInitialized: the handler sets it and the
// loop stops on it.
void ServicesBootstrap::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("callRate", callRate);
  visitor.Field("maxTime", maxTime);
  visitor.Field("time", time);
  visitor.Field("isInitialized", isInitialized);
}

void ServicesBootstrap::Awake() {
  if (instance && instance.get() != this) {
    engine::Destroy(node());
    return;
  }
  instance = engine::Handle<ServicesBootstrap>(this);
  engine().scenes().KeepAcrossLoads(node());
}

void ServicesBootstrap::Start() {
  if (instance.get() != this) return;  // a duplicate on its way out
  StartTask(CheckUntilReady());
}

engine::Task ServicesBootstrap::CheckUntilReady() {
  // `time` counts checks, not seconds: with the defaults, 60 checks start one second apart, and a
  // larger callRate stretches the whole wait.
  while (!isInitialized && time < maxTime) {
    time += 1;
    // A handle, since the answer may arrive after this component is gone.
    engine::Handle<ServicesBootstrap> self(this);
    services::ServiceHub::Of(engine()).remote_config().CheckDependencies([self](services::DependencyStatus status) {
      if (ServicesBootstrap* bootstrap = self.get()) bootstrap->OnDependencyChecked(status);
    });
    co_await engine::Wait(callRate);
  }
}

void ServicesBootstrap::OnDependencyChecked(services::DependencyStatus status) {
  dependencyStatus = status;
  if (status != services::DependencyStatus::Available) {
    engine::Log::Error("Could not resolve all remote services dependencies: " +
                       std::string(services::DependencyStatusName(status)));
    return;
  }
  // Set before the control is looked up, so a missing control ends the polling too.
  isInitialized = true;
  RemoteConfigControl* control = RemoteConfigControl::instance.get();
  if (!control) {
    engine::Log::Error("ServicesBootstrap: there is no RemoteConfigControl to initialise");
    return;
  }
  control->InitializeRemoteConfig();
}
