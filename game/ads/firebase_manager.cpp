/*
 * Runs a chain of asynchronous steps, each starting the next: dependency check, fetch, activation,
 * then the copying of values. The chain stops if the check does not report Available or the last
 * fetch status is not Success, and the timer then keeps the settings it had. Each value is judged
 * alone, so one missing or unreadable key does not hold back the others.
 */
#include "game/ads/firebase_manager.h"

#include "engine/core/json_input.h"
#include "game/ads/timer_checker.h"
#include "game/ads/remote_values.h"
#include "services/analytics/remote_config.h"

namespace game {
namespace {

// A remote value that the server does not have reads as 0 or false; taking
// that would turn a missing key into an advert every second, so the scene's
// setting stays. Text that is neither a number nor a switch stays out too.
std::optional<svc::ConfigValue> Served(const char* key, const char* field, const std::string& keeps) {
  svc::ConfigValue v = svc::RemoteConfig::DefaultInstance().GetValue(key);
  if (v.Source() == svc::ValueSource::StaticValue) {
    eng::LogWarning(eng::Cat("FirebaseManager: the remote configuration has no \"", key, "\"; ", field, " keeps ", keeps));
    return std::nullopt;
  }
  return v;
}

// The target is written only after the key is found and its text parses, so each early return
// leaves the old value in place. A served 45.9 is stored as 45.
void Interval(const char* key, const char* field, float& target) {
  const std::optional<svc::ConfigValue> v = Served(key, field, eng::Cat(target));
  if (!v) return;
  const std::optional<double> number = v->TryDouble();
  if (!number) {
    eng::LogWarning(eng::Cat("FirebaseManager: \"", key, "\" is not a number (", eng::json_input::QuoteShort(v->StringValue(), 24),
                             "); ", field, " keeps ", target));
    return;
  }
  target = RemoteIntervalSeconds(*number);
}

void Switch(const char* key, const char* field, bool& target) {
  const std::optional<svc::ConfigValue> v = Served(key, field, target ? "true" : "false");
  if (!v) return;
  const std::optional<bool> on = v->TryBool();
  // This asks whether the text was a switch at all; the value itself is *on, so a served false is
  // still stored.
  if (!on) {
    eng::LogWarning(eng::Cat("FirebaseManager: \"", key, "\" is not a switch (", eng::json_input::QuoteShort(v->StringValue(), 24),
                             "); ", field, " keeps ", target ? "true" : "false"));
    return;
  }
  target = *on;
}

}  // namespace

void FirebaseManager::Bind(eng::TypeBuilder<FirebaseManager>& t) {
  t.op("InitializeFirebase", &FirebaseManager::InitializeFirebase);
}

void FirebaseManager::Start() { InitializeFirebase(); }

void FirebaseManager::InitializeFirebase() {
  // Naming app inside the lambda would capture this; the local copy keeps the component out of it.
  std::shared_ptr<AppHandle> handle = app;
  svc::ServiceApp::CheckAndFixDependenciesAsync().ContinueWith([handle](svc::Task<svc::DependencyStatus> task) {
    // A worker thread: only the service, the app handle and the log.
    if (task.IsCanceled()) {
      eng::LogInfo("FirebaseManager: the service's initialisation task was cancelled");
      return;
    }
    if (task.IsFaulted()) {
      eng::LogInfo(eng::Cat("FirebaseManager: the service's initialisation met an error: ", task.Exception()));
      return;
    }
    // The result is read only once cancellation and a fault are ruled out. Any other status ends
    // the chain here without a log line.
    if (task.Result() != svc::DependencyStatus::Available) return;
    handle->instance = svc::ServiceApp::DefaultInstance();
    svc::CrashReporting::SetReportUncaughtExceptionsAsFatal(true);
    svc::CrashReporting::SetCrashlyticsCollectionEnabled(true);
    // Can be called from this worker because it is static and sends its own continuation to the
    // main thread.
    FetchDataAsync();
  });
}

svc::VoidTask FirebaseManager::FetchDataAsync() {
  eng::LogInfo("Fetching data...");
  // No cached copy: always the server's values.
  return svc::RemoteConfig::DefaultInstance().FetchAsync(0).ContinueWithOnMainThread(&FirebaseManager::FetchComplete);
}

void FirebaseManager::FetchComplete(svc::VoidTask fetchTask) {
  // Completion only says that the fetch has ended; whether it succeeded is read from the service's
  // info below.
  if (!fetchTask.IsCompleted()) {
    eng::LogError("Retrieval hasn't finished.");
    return;
  }
  svc::RemoteConfig& rc = svc::RemoteConfig::DefaultInstance();
  const svc::ConfigInfo info = rc.Info();
  if (info.LastFetchStatus == svc::LastFetchStatus::Success) {
    // Fetched values are not served until they are activated, so reading them waits for this task.
    // Its bool is ignored: the values are copied whichever way it came out.
    rc.ActivateAsync().ContinueWithOnMainThread([](svc::Task<bool>) { RemoteValuesActive(); });
    return;
  }
  eng::LogError(eng::Cat("FetchComplete", " was unsuccessful\n", "LastFetchStatus", ": ", svc::ToString(info.LastFetchStatus)));
}

void FirebaseManager::RemoteValuesActive() {
  const svc::ConfigInfo info = svc::RemoteConfig::DefaultInstance().Info();
  eng::LogInfo(eng::Cat("Remote data loaded and ready for use. Last fetch time ", svc::FormatFetchTime(info.FetchTime), "."));
  // Looked up only now, because the timer may have come or gone while the fetch ran.
  TimerChecker* timer = TimerChecker::Instance.get();
  if (!timer) return;
  Interval("Min_Ads_Interval", "AdsTimer", timer->AdsTimer);
  Interval("Forced_Ads_Interval", "GamePlayAdInterval", timer->GamePlayAdInterval);
  Switch("Hide_Ads", "CanHideAllAds", timer->CanHideAllAds);
  Switch("Hide_Menu_Ads", "CanHideMenuAds", timer->CanHideMenuAds);
}

}  // namespace game
