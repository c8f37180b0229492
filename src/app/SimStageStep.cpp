// Choosing a theme from a script.
#include "app/SimStageStep.h"

#include "app/SimSteps.h"
#include "game/app/HomeScene.h"
#include "game/data/Enums.h"
#include "game/stage/MidiController.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/UIManager.h"

namespace mixstage {

std::string ValidateTheme(const engine::Json& a) {
  if (a.is_string()) {
    std::optional<ThemeEnum> theme = ThemeFromName(a.get<std::string>());
    // A name that parses to none is refused the same way as an unknown one.
    if (theme && *theme != ThemeEnum::none) return "";
  }
  return "\"theme\" takes a theme's name (Theme1 ... Theme6)";
}

void RunTheme(SimRun& run, const engine::Json& a) {
  UIManager* ui = UIManager::Instance();
  // A missing UIManager and a missing screen both leave this null, so one check covers them.
  ScreenInGame* stage = ui ? ui->GetScreen<ScreenInGame>() : nullptr;
  if (!stage) {
    run.Fail("there is no stage");
    return;
  }
  // Null slots are skipped; a slot with _isRelease set counts as occupied even when HasMidi is
  // already false.
  for (auto& slot : stage->_midiControllerList)
    if (slot && (slot->HasMidi() || slot->_isRelease)) {
      run.Fail("the stage still holds performers; a theme is chosen on an empty stage");
      return;
    }
  std::string error;
  // The unchecked dereference relies on ValidateTheme having accepted this argument, since an
  // unknown name gives an empty optional.
  if (!OpenStage(*ThemeFromName(a.get<std::string>()), error)) run.Fail(error);
}

}  // namespace mixstage
