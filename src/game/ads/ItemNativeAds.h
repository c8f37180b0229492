// The views a native advertisement is drawn with: the game's own widgets for its icon, ad-choices
// logo, headline, advertiser and call to action. ItemNativeAds has a placeholder (`load`) shown until
// an advertisement is filled in; GunItemNativeAds is the reduced view without one.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

// What both views draw an advertisement with, and whether the view is active.
class NativeAdWidgets : public engine::Component {
 public:
  engine::Handle<engine::RawImage> bigIcon;
  engine::Handle<engine::RawImage> smallIconChoice;
  engine::Handle<engine::Text> headline;
  engine::Handle<engine::Text> advertiser;
  engine::Handle<engine::Text> cta;
  bool isShowing = false;

  void Fields(engine::FieldVisitor& visitor) override;
};

class ItemNativeAds : public NativeAdWidgets {
  MIXSTAGE_COMPONENT(ItemNativeAds, "ItemNativeAds")
 public:
  // Shown until an advertisement is filled in.
  engine::Handle<engine::Node> load;
  bool hasAd = false;

  // Activates or deactivates the view; activating also marks it filled and hides the placeholder.
  void SetActive(bool isActive);
  // Shows a filled view again (with the placeholder hidden); an empty view stays as it is.
  void CheckActive();

  void Fields(engine::FieldVisitor& visitor) override;
};

class GunItemNativeAds : public NativeAdWidgets {
  MIXSTAGE_COMPONENT(GunItemNativeAds, "GunItemNativeAds")
 public:
  void SetActive(bool isActive);
};
