// Waits until the remote services are usable, then starts the remote configuration. It checks once
// every `callRate` seconds of game time, at most `maxTime` times, without waiting for the previous
// check's answer; every "available" answer (re)initialises the remote configuration. It keeps its
// node across scene loads. Frame-loop thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "services/remoteconfig/RemoteConfig.h"

class ServicesBootstrap : public engine::Component {
  MIXSTAGE_COMPONENT(ServicesBootstrap, "ServicesBootstrap")
 public:
  // The registered bootstrap; a later duplicate destroys its own node.
  static inline engine::EngineHandle<ServicesBootstrap> instance;

  float callRate = 1.0f;  // seconds between checks
  float maxTime = 60.0f;  // checks allowed
  float time = 0;         // checks started so far
  bool isInitialized = false;
  // The last check's answer.
  services::DependencyStatus dependencyStatus = services::DependencyStatus::ServiceDisabled;

  // One check's answer: anything but "available" is logged as an error; "available" marks the
  // services initialised and initialises the remote configuration.
  void OnDependencyChecked(services::DependencyStatus status);

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Task CheckUntilReady();
};
