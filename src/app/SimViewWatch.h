// The simulator's record of views: a "view" trace line each time a screen or popup starts or stops
// showing. Views show and hide in many ways (their own overrides, their tweens' completions), so
// their state is read after every frame rather than hooked.
#pragma once

#include <map>
#include <string>

#include "engine/core/Object.h"

namespace engine {
class Engine;
}
class UIManager;

namespace mixstage {

class Trace;

class ViewWatch {
 public:
  // Writes {"type": "view", "name", "showing"} for every registered view whose state changed since
  // the last call; a view seen for the first time counts as hidden before.
  void Poll(engine::Engine& engine, Trace& trace);

 private:
  engine::Handle<UIManager> manager_;
  std::map<std::string, bool> showing_;
};

}  // namespace mixstage
