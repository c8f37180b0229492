// Switches theme-specific scene content: each theme's designer-wired event (decorations on and off,
// the speakers' and rings' looks), fired when the stage takes that theme.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/NodeActions.h"
#include "engine/core/Task.h"
#include "game/data/Enums.h"

// One theme's event. Nothing else is reset between themes, so each theme's event switches off what
// the other themes' events switch on.
struct EventChangerConfig {
  ThemeEnum Theme = ThemeEnum::none;
  engine::NodeActions Event;

  // Theme, Event.
  void Fields(engine::FieldVisitor& visitor) {
    visitor.Field("Theme", Theme);
    visitor.Field("Event", Event);
  }
};

class EventChanger : public engine::Component {
  MIXSTAGE_COMPONENT(EventChanger, "EventChanger")
 public:
  std::vector<EventChangerConfig> _config;

  // _config.
  void Fields(engine::FieldVisitor& visitor) override { visitor.Field("_config", _config); }

  // Fires the event of the first entry for `theme`; nothing without an entry or with an empty event.
  void UpdateImage(ThemeEnum theme);
  // Waits half a second, then follows the stage's theme changes (ThemeChangeRegistration.h).
  engine::Task IERegisterEvent();

 protected:
  // Registration starts whenever the changer becomes active, its creation included.
  void OnEnable() override;
};
