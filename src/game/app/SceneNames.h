// The application's two scenes; a member's name is the scene's name.
#pragma once

#include <string_view>

enum class SceneNames : int { Loading = 0, Home = 1 };

// The scene name of a member ("Loading", "Home").
std::string_view SceneNameOf(SceneNames scene);
