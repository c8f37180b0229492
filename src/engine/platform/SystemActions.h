// Requests that leave the program for the system: open an address in its handler (a store page, a
// web page) or a system settings screen. Every request is logged and reported to observers (the
// simulator's trace). Only a program that installs an opener (the desktop program) ever starts
// anything, so tests and simulated runs never launch a browser. Frame-loop thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

class Engine;

struct SystemRequest {
  enum class Kind { OpenUrl, OpenSettings };
  Kind kind;
  std::string target;  // the address, or the settings screen's name
  bool launched;       // handed to the system
};

class SystemActions {
 public:
  // The actions of an engine, made on first use.
  static SystemActions& Of(Engine& engine);

  // Opens the address; false (with an error line) when it could not be handed to the system, or
  // when no opener is installed.
  bool OpenUrl(std::string_view url);
  // Opens a system settings screen by its platform name ("android.settings.WIFI_SETTINGS"). A
  // desktop has none of them: the request is logged and reported, nothing else.
  void OpenSystemSettings(std::string_view screen);

  // What hands an address to the system (SDL_OpenURL in the desktop program); empty: none.
  std::function<bool(const std::string& url, std::string& error)> url_opener;

  Event<const SystemRequest&> on_request;
};

std::string_view SystemRequestKindName(SystemRequest::Kind kind);

}  // namespace engine
