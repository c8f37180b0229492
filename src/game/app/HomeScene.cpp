// The home scene from its file, and the stand-in that opens the stage on a theme.
#include "game/app/HomeScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneLoader.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/data/DataManager.h"
#include "game/data/ThumbConfigSO.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/UIManager.h"

namespace mixstage {

std::optional<ThemeEnum> OpeningTheme(const engine::Settings& settings, std::string& error) {
  if (!settings.Has(kStageThemeSetting)) return ThemeEnum::Theme1;
  const std::string name = settings.Get(kStageThemeSetting);
  std::optional<ThemeEnum> theme = ThemeFromName(name);
  if (!theme || *theme == ThemeEnum::none) {
    error = std::string(kStageThemeSetting) + " \"" + name + "\" is not a theme (Theme1 ... Theme6)";
    return std::nullopt;
  }
  return theme;
}

bool BuildHomeScene(engine::Scene& scene, engine::SceneLoader& loader, std::optional<ThemeEnum> theme,
                    std::vector<std::string>& problems) {
  std::unique_ptr<engine::Node> services;
  if (theme) {
    const std::string text = std::string(R"({"nodes": [{"template": ")") + kServicesTemplate + R"("}]})";
    services = loader.BuildSceneText(text, "the services of a direct start", problems);
    if (!services) return false;
  }
  if (!loader.BuildInto(scene, kHomeSceneName, problems)) return false;
  if (!theme) return true;
  // First, where the loading scene would have made them.
  while (services->child_count() > 0) {
    engine::Node* root = services->child(services->child_count() - 1);
    root->SetParent(scene.holder());
    root->MoveToFirst();
  }
  for (size_t i = 0; i < scene.root_count(); ++i)
    if (engine::Node* ui = scene.root(i); ui->GetComponent<UIManager>()) {
      ui->AddComponent<StageOpener>()->Theme = *theme;
      return true;
    }
  problems.push_back("scenes/Home.json: there is no UIManager to open the stage with");
  return false;
}

void RegisterHomeScene(engine::Engine& engine, std::shared_ptr<engine::SceneLoader> loader,
                       std::optional<ThemeEnum> theme) {
  engine.scenes().Register(kHomeSceneName, [loader = std::move(loader), theme](engine::Scene& scene) {
    std::vector<std::string> problems;
    if (BuildHomeScene(scene, *loader, theme, problems)) return;
    for (const std::string& line : problems) engine::Log::Error(line);
  });
}

void StageOpener::Fields(engine::FieldVisitor& visitor) { visitor.Field("Theme", Theme); }

bool OpenStage(ThemeEnum theme, std::string& error) {
  ScreenInGame* stage = UIManager::Instance()->GetScreen<ScreenInGame>();
  if (!stage) {
    error = "there is no stage to open";
    return false;
  }
  auto* thumbs = DataManager::Instance()->GetConfig<ThumbConfigSO>();
  // The theme's first card, as every other lookup by theme takes.
  const ThumbConfigItem* card = nullptr;
  if (thumbs)
    for (const auto& item : thumbs->GetAllData())
      if (item && item->Theme == theme) {
        card = item.get();
        break;
      }
  if (!card) {
    error = "the catalogue has no card for " + std::string(NameOf(theme));
    return false;
  }
  // As a card does once its interstitial is over (without the click): the home screen makes way.
  if (auto* home = UIManager::Instance()->GetScreen<ThumbSelectScreen>()) {
    home->OpenTheme(*card);
    return true;
  }
  stage->SetTheme(theme, card->BG.Path);
  stage->SetCycleTime(card->CycleTime);
  stage->OnShow();
  return true;
}

void StageOpener::Awake() {
  std::string error;
  if (!OpenStage(Theme, error)) {
    engine::Log::Error("StageOpener: " + error);
    return;
  }
  // Stands in for the end of the loading sequence: its app-open opportunity, whose completion ends
  // start-up, so that coming back to the game may show one from then on.
  if (AppOpenAdManager* appOpen = AppOpenAdManager::instance.get())
    appOpen->ShowAdIfAvailable([] {
      if (AppOpenAdManager* done = AppOpenAdManager::instance.get()) done->isStart = false;
    });
}

}  // namespace mixstage
