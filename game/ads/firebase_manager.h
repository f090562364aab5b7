#pragma once
// Starts the analytics, remote-configuration and crash-reporting service when
// its scene starts, switches crash collection on, fetches the remote
// configuration without using a cached copy, activates it and copies four
// values into the interval settings (TimerChecker): "Min_Ads_Interval" into
// AdsTimer, "Forced_Ads_Interval" into GamePlayAdInterval (both truncated to
// whole seconds within 32-bit bounds), "Hide_Ads" into CanHideAllAds and
// "Hide_Menu_Ads" into CanHideMenuAds.
//
// The dependency check continues on a worker thread; the fetch and the
// activation continue on the main thread, between frames. None of the
// continuations touches the component or its scene, so they end well after
// the scene has gone.
#include <atomic>
#include <memory>

#include "engine/core/engine.h"
#include "services/analytics/service_app.h"
#include "services/analytics/service_tasks.h"

namespace game {

class FirebaseManager : public eng::Component {
  FH_COMPONENT(FirebaseManager, eng::Component)
 public:
  // The service's default app, once it reports its dependencies available.
  // Shared with the worker continuation, which may end after the component.
  struct AppHandle {
    std::atomic<svc::ServiceApp*> instance{nullptr};
  };
  std::shared_ptr<AppHandle> app = std::make_shared<AppHandle>();

  void Start() override;

  void InitializeFirebase();
  // Fetch and continue; returns the task of the continuation.
  static svc::VoidTask FetchDataAsync();
  static void FetchComplete(svc::VoidTask fetchTask);

  static void Bind(eng::TypeBuilder<FirebaseManager>& t);

 private:
  static void RemoteValuesActive();
};

}  // namespace game
