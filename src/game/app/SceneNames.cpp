/*
 * Turns a scene member into the name scenes are loaded by.
 */
#include "game/app/SceneNames.h"

std::string_view SceneNameOf(SceneNames scene) {
  switch (scene) {
    case SceneNames::Loading: return "Loading";
    case SceneNames::Home: return "Home";
  }
  // Reached only by a value outside the enum, such as a cast 2.
  return "";
}
