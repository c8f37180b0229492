// The theme-art manager: every theme's stage art (ThemeAsset), as the designer listed it.
#pragma once

#include <vector>

#include "framework/MonoSingleton.h"
#include "game/stage/ThemeAsset.h"

class ThemeAssetHolder : public MonoSingleton<ThemeAssetHolder> {
  MIXSTAGE_COMPONENT(ThemeAssetHolder, "ThemeAssetHolder")
 public:
  std::vector<ThemeAsset> _themeAssetList;

  // _themeAssetList.
  void Fields(engine::FieldVisitor& visitor) override { visitor.Field("_themeAssetList", _themeAssetList); }

  // The first record of `theme` in list order; null when there is none.
  const ThemeAsset* GetAssetByEnum(ThemeEnum theme) const {
    for (const ThemeAsset& asset : _themeAssetList)
      if (asset.Theme == theme) return &asset;
    return nullptr;
  }
};
