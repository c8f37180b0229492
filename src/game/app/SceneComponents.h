// Two small scene components: DDOL keeps its node across scene loads; LitmitFps sets the frame rate.
#pragma once

#include "engine/core/Component.h"

// When created, moves its node (with its whole tree) into the keep-across-loads scene.
class DDOL : public engine::Component {
  MIXSTAGE_COMPONENT(DDOL, "DDOL")
 protected:
  void Awake() override;
};

// On its first frame: vertical sync off and the application's target frame rate.
class LitmitFps : public engine::Component {
  MIXSTAGE_COMPONENT(LitmitFps, "LitmitFps")
 public:
  int targetFrameRate = 60;
  void Fields(engine::FieldVisitor& v) override { v.Field("targetFrameRate", targetFrameRate); }

 protected:
  void Start() override;
};
