// The loading scene's sequence: a short wait, the home scene loaded in the background with its
// activation held back, the progress bar and its "Loading {0}%" label, the loading duration, then the
// app-open opportunity, whose completion ends start-up and lets the home scene in.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/SceneNames.h"

class LoadingControl : public engine::Component {
  MIXSTAGE_COMPONENT(LoadingControl, "LoadingControl")
 public:
  // Seconds of the progress animation, and of the wait once the scene has loaded.
  float _loadingDuration = 1.5f;
  SceneNames _targetScene = SceneNames::Home;
  engine::Handle<engine::Text> _loadingText;
  engine::Handle<engine::Image> _loadingFillImage;
  // The running load of the target scene.
  std::shared_ptr<engine::SceneOperation> async;

  // Starts the sequence for the scene named `id`, its progress lasting `time` seconds.
  void LoadScene(const std::string& id, float time);

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Start() override;

 private:
  engine::Task IELoadScene(std::string id, float time);
};

// "Loading {0}%" with the percentage in place of {0}.
std::string LoadingLabel(int percent);
