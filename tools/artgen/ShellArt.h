// The app shell's pictures (art/ui/): the loading and home backgrounds, the theme card's frame,
// popup panels, buttons, the settings switches' icons and the rating stars, in the stage's soft
// rounded style. Free of text: the scenes write their labels over them at run time.
#pragma once

#include <vector>

#include "artgen/Pictures.h"

namespace artgen {

// Every shell picture, named by its path inside the content folder ("art/ui/panel.png").
std::vector<Picture> ShellPictures();

}  // namespace artgen
