#include "game/ads/solar_engine_intergration.h"

#include "services/solar/solar_sdk.h"

namespace game {

void SolarEngineIntergration::Bind(eng::TypeBuilder<SolarEngineIntergration>& t) {
  // AppKey and UserCode are left out on purpose: nothing reads or prints them by name.
  t.field("isDebug", &SolarEngineIntergration::isDebug);
}

void SolarEngineIntergration::Start() {
  svc::solar::SolarSdk& sdk = svc::solar::SolarSdk::Instance();
  sdk.PreInitSeSDK(AppKey);
  svc::solar::SolarConfig config;
  config.isDebugModel = isDebug;
  config.logEnabled = true;
  sdk.Initialize(AppKey, UserCode, config);
  if (isDebug) eng::LogError("Distinct Id" + sdk.GetDistinctId());
}

}  // namespace game
