// Polls network reachability once a second of real time and raises OnStatusChanged whenever it
// changes. The stored status starts false, so a device online at start raises true on the first
// frame. Polling is on the frame loop. The event is the current engine's (EngineLocal.h): reached by
// its name on the frame loop, it takes subscriptions from any thread that was handed it
// (OnStatusChanged.shared()).
#pragma once

#include "engine/core/EngineLocal.h"
#include "engine/core/SyncEvent.h"
#include "framework/MonoSingleton.h"

namespace Framework {

class InternetChecker : public MonoSingleton<InternetChecker> {
  MIXSTAGE_COMPONENT(InternetChecker, "Framework.InternetChecker")
 public:
  // Raised with the new status on every change.
  static inline engine::EngineLocal<engine::SyncEvent<bool>> OnStatusChanged;

  bool InternetStatus() const { return _internetStatus; }
  // Stores the status; raises OnStatusChanged only when it differs from the stored one.
  void SetInternetStatus(bool status);

  void Fields(engine::FieldVisitor& visitor) override { visitor.Field("_internetStatus", _internetStatus); }

 protected:
  void Start() override;

 private:
  engine::Task Poll();
  bool _internetStatus = false;
};

}  // namespace Framework
