#include "game/ads/ItemNativeAds.h"

#include "engine/core/Node.h"

void ItemNativeAds::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("bigIcon", bigIcon);
  visitor.Field("smallIconChoice", smallIconChoice);
  visitor.Field("headline", headline);
  visitor.Field("advertiser", advertiser);
  visitor.Field("cta", cta);
  visitor.Field("isShowing", isShowing);
  visitor.Field("load", load);
  visitor.Field("hasAd", hasAd);
}

void ItemNativeAds::SetActive(bool isActive) {
  node()->SetActive(isActive);
  isShowing = isActive;
  if (!isActive) return;
  hasAd = true;
  if (load) load->SetActive(false);
}

void ItemNativeAds::CheckActive() {
  if (!hasAd) return;
  node()->SetActive(true);
  if (load) load->SetActive(false);
}

void GunItemNativeAds::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("bigIcon", bigIcon);
  visitor.Field("smallIconChoice", smallIconChoice);
  visitor.Field("headline", headline);
  visitor.Field("advertiser", advertiser);
  visitor.Field("cta", cta);
  visitor.Field("isShowing", isShowing);
}

void GunItemNativeAds::SetActive(bool isActive) {
  node()->SetActive(isActive);
  isShowing = isActive;
}
