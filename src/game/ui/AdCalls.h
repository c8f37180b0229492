// The few calls the views make on the ad facade and the MREC overlay, each safe when the facade is
// missing (a scene without it, a test): an interstitial opportunity then ends at once.
#pragma once

#include <functional>
#include <string>

namespace AdCalls {

// AdsManager::ShowAdUnit(done, placement, none, false); without the facade, done runs at once.
void ShowInterstitial(const std::string& placement, std::function<void()> done);
void HideBanner();
// Whether the facade would show an interstitial right now; false without it.
bool CanShowInterstitial();
// Opens the facade's interstitial gate for good.
void SetDone();
// The MREC at the bottom in upright portrait, on the left otherwise.
void ShowMrecForOrientation();
void ShowMrecBottom();
void HideMrecs();
// The MREC overlay's cycle (its own manager, found or made on first use).
void ShowCollap();
void HideAndStopCollap();

}  // namespace AdCalls
