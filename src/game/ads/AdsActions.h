// The persistent ad controllers' operations, offered to the designer-wired events of the home scene.
// The controllers live in the loading scene's services, which no home-scene file can point at: an
// event calls "AdsActions.<name>" on a node of its own file that carries this component, and the
// action reaches the registered controller (a missing one is logged and the call skipped).
#pragma once

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

class AdsActions : public engine::Component {
  MIXSTAGE_COMPONENT(AdsActions, "AdsActions")
 public:
  // SecondaryAdsManager::LoadBannerAds: the collapsible banner's first load.
  void LoadBannerAds();

  // Registers the class with its actions ("AdsActions.LoadBannerAds").
  static void Register(engine::ComponentRegistry& classes);
};
