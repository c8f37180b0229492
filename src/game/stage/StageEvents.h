// What the stage reports to observers such as the simulator's trace: the play loop starting and
// stopping, each pass, each drag from the palette, and the keyboard's focus. One per engine, kept
// with its shared assets.
#pragma once

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace engine {
class Engine;
}

class StageEvents {
 public:
  // Raised with a record type ("loop", "pass", "drag", "focus") and its fields, on the frame loop, as it happens.
  engine::Event<std::string_view, const engine::Json&> on_record;

  // Raises one record; nothing is built when no one listens.
  template <class MakeFields>
  void Record(std::string_view type, MakeFields make_fields) const {
    if (on_record.size() == 0) return;
    const engine::Json fields = make_fields();
    on_record.Raise(type, fields);
  }

  // The stage events of an engine, made on first use.
  static StageEvents& Of(engine::Engine& engine);
};
