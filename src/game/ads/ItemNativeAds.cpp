/*
 * Switches the native advertisement views on and off and lists their fields for a visitor;
 * activating an ItemNativeAds sets hasAd, which later allows CheckActive to bring the same view
 * back.
 */
#include "game/ads/ItemNativeAds.h"

#include "engine/core/Node.h"

void NativeAdWidgets::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("bigIcon", bigIcon);
  visitor.Field("smallIconChoice", smallIconChoice);
  visitor.Field("headline", headline);
  visitor.Field("advertiser", advertiser);
  visitor.Field("cta", cta);
  visitor.Field("isShowing", isShowing);
}

void ItemNativeAds::Fields(engine::FieldVisitor& visitor) {
  NativeAdWidgets::Fields(visitor);
  visitor.Field("load", load);
  visitor.Field("hasAd", hasAd);
}

void ItemNativeAds::SetActive(bool isActive) {
  node()->SetActive(isActive);
  isShowing = isActive;
  // Deactivating ends here, so hasAd keeps its value and the placeholder is left alone.
  if (!isActive) return;
  hasAd = true;
  if (load) load->SetActive(false);
}

void ItemNativeAds::CheckActive() {
  if (!hasAd) return;
  node()->SetActive(true);
  if (load) load->SetActive(false);
}

void GunItemNativeAds::SetActive(bool isActive) {
  node()->SetActive(isActive);
  isShowing = isActive;
}
