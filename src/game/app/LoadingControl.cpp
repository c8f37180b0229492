#include "game/app/LoadingControl.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/ads/AppOpenAdManager.h"

std::string LoadingLabel(int percent) { return "Loading " + std::to_string(percent) + "%"; }

void LoadingControl::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_loadingDuration", _loadingDuration);
  visitor.Field("_targetScene", _targetScene);
  visitor.Field("_loadingText", _loadingText);
  visitor.Field("_loadingFillImage", _loadingFillImage);
  bool loading = async != nullptr;
  visitor.Field("async", loading);
}

void LoadingControl::Start() { LoadScene(std::string(SceneNameOf(_targetScene)), _loadingDuration); }

void LoadingControl::LoadScene(const std::string& id, float time) { StartTask(IELoadScene(id, time)); }

engine::Task LoadingControl::IELoadScene(std::string id, float time) {
  co_await engine::Wait(0.1);
  async = engine().scenes().LoadSceneAsync(id, engine::LoadMode::Replace);
  if (!async) co_return;  // an unknown scene: the scene manager has said so
  async->activation_allowed = false;
  // The label counts with the default easing, the bar fills linearly; both end before the wait below.
  engine().tweens().Counter(this, 0, 100, time, [this](int value) {
    if (_loadingText) _loadingText->text = LoadingLabel(value);
  });
  if (_loadingFillImage) engine::TweenFillAmount(_loadingFillImage.get(), 1, time).SetEase(engine::Ease::Linear);
  std::shared_ptr<engine::SceneOperation> op = async;
  co_await engine::WaitUntil([op] { return op->progress >= 0.9f; });
  co_await engine::Wait(time);
  auto finish = [op] {
    if (AppOpenAdManager* appOpen = AppOpenAdManager::instance.get()) appOpen->isStart = false;
    op->activation_allowed = true;
  };
  if (AppOpenAdManager* appOpen = AppOpenAdManager::instance.get()) {
    appOpen->ShowAdIfAvailable(finish);
  } else {
    // Without the controller in the scene the start still ends, with a word for the designer.
    engine::Log::Warning("LoadingControl: there is no app-open controller; the home scene opens at once");
    finish();
  }
}
