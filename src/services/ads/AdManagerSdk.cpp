// What every ad-manager binding shares: the banner sizes are the network's rule, not a binding's.
#include "services/ads/AdManagerSdk.h"

#include <algorithm>

namespace services {

AdSize AdSize::AnchoredAdaptive(int width_dp) { return {width_dp, std::clamp(int(width_dp * 0.15f + 0.5f), 50, 90)}; }

}  // namespace services
