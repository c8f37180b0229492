// Short messages at the bottom of the screen, as a phone's toasts are: the game sees only this. On
// the desktop, in the browser and in the simulator the services' overlay draws them (ServiceOverlay);
// a phone binding hands them to the system. Frame loop only; a call never fails or blocks.
#pragma once

#include <string>

namespace services {

class Toasts {
 public:
  virtual ~Toasts() = default;
  // Shows `text` for about two seconds; several show one after another, in the order asked.
  virtual void ShowToast(std::string text) = 0;
};

}  // namespace services
