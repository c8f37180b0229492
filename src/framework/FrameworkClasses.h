// Registers the framework's component classes for scene files, with the actions they offer to
// designer-wired events. Header-only, like the engine's list.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "framework/InternetChecker.h"
#include "framework/ui/AdaptiveResolution.h"
#include "framework/ui/AutoInvokeWithDelay.h"
#include "framework/ui/ButtonScale.h"
#include "framework/ui/FPSDisplay.h"
#include "framework/ui/HoldToScaleButton.h"

namespace Framework {

inline void RegisterFrameworkClasses(engine::ComponentRegistry& classes) {
  classes.Add<ButtonScale>();
  classes.Add<HoldToScaleButton>();
  classes.Add<AdaptiveResolution>();
  classes.Add<AutoInvokeWithDelay>().Action("DestroySelf",
                                            [](AutoInvokeWithDelay& c, const engine::Json&) { c.DestroySelf(); });
  classes.Add<FPSDisplay>();
  classes.Add<InternetChecker>();
}

}  // namespace Framework
