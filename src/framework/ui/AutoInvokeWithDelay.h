// Fires a designer event a fixed time after its node becomes active (scaled or real time). Each
// activation starts a new delay; deactivating the node or disabling the component cancels the
// pending one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/NodeActions.h"

namespace Framework {

class AutoInvokeWithDelay : public engine::Component {
  MIXSTAGE_COMPONENT(AutoInvokeWithDelay, "Framework.AutoInvokeWithDelay")

 public:
  engine::NodeActions OnInvoke;
  float _delay = 0;  // seconds
  bool _useRealtime = false;

  // Destroys the component's own node; designers wire it to events
  // ("Framework.AutoInvokeWithDelay.DestroySelf", see RegisterFrameworkClasses).
  void DestroySelf();
  void Fields(engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task Invoke();
  engine::TaskHandle _pending;
};

}  // namespace Framework
