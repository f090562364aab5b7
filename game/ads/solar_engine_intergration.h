#pragma once
// Starts the second analytics SDK when its scene starts: pre-initialise with
// the app key, initialise with the app key, the user code and options (debug
// mode as `isDebug`, logging on, nothing else), and in debug mode write the
// SDK's distinct id to the log. The app key and the user code are settings
// (assets/services/analytics_sdk.json); neither is bound by name nor logged.
#include <string>

#include "engine/core/engine.h"

namespace game {

class SolarEngineIntergration : public eng::Component {
  FH_COMPONENT(SolarEngineIntergration, eng::Component)
 public:
  std::string AppKey;
  std::string UserCode;
  bool isDebug = false;

  void Start() override;
  static void Bind(eng::TypeBuilder<SolarEngineIntergration>& t);
};

}  // namespace game
