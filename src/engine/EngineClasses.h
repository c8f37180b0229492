// Registers the engine's own component classes for scene files. Header-only, for programs that link
// the whole engine (mixstage_engine); each module stays free of the others.
#pragma once

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

inline void RegisterEngineClasses(ComponentRegistry& classes) {
  classes.Add<Camera>();
  classes.Add<SpriteRenderer>();
  // Designer-wired events may re-dress a skeleton or a picture (a theme's speakers, its rings).
  classes.Add<SkeletonAnimation>().ResourceAction<SkeletonData>(
      "SetData", [](SkeletonAnimation& a, const std::string& path) { a.SetDataPath(path); });
  classes.Add<AudioSource>();
  classes.Add<Canvas>();
  classes.Add<CanvasGroup>();
  classes.Add<EventSystem>();
  classes.Add<RectTransform>();
  classes.Add<Image>().ResourceAction<Sprite>("SetSprite",
                                              [](Image& image, const std::string& path) { image.sprite = path; });
  classes.Add<RawImage>();
  classes.Add<Text>();
  classes.Add<Button>();
  classes.Add<VerticalLayoutGroup>();
}

}  // namespace engine
