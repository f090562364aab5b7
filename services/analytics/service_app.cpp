/*
 * Answers the service's dependency check and stores two crash-reporting switches. The check takes
 * its outcome and delay from the server installed in RemoteConfig and completes on the
 * ServiceClock; the switches are simply kept and read back. The switches and the check count are
 * process-wide atomics.
 */
#include "services/analytics/service_app.h"

#include "engine/core/process_state.h"

namespace svc {
namespace {

std::atomic<bool> g_fatal{false};
std::atomic<bool> g_collection{false};
std::atomic<int> g_checks{0};

}  // namespace

Task<DependencyStatus> ServiceApp::CheckAndFixDependenciesAsync() {
  // Counted before the clock test, so a check that never ends counts too.
  ++g_checks;
  Task<DependencyStatus> task;
  ServiceClock* clock = ServiceClock::Current();
  if (!clock) {
    eng::LogWarning("Service app: no service clock; the dependency check never ends");
    return task;
  }
  // No server file: the platform side is there, the server is not (fetches fail).
  const RemoteServer server = RemoteConfig::DefaultInstance().server().value_or(RemoteServer{});
  // RemoteServer's defaults give Available after 0.1 s. The server is captured by value, so a
  // later SetServer does not alter this check.
  clock->At(clock->now() + server.dependencyLatency, [task, server] {
    switch (server.dependencies) {
      case RemoteServer::Dependencies::Cancelled: task.SetCanceled(); break;
      case RemoteServer::Dependencies::Failed: task.SetException(server.dependencyError); break;
      case RemoteServer::Dependencies::Status: task.SetResult(server.dependencyStatus); break;
    }
  });
  return task;
}

ServiceApp* ServiceApp::DefaultInstance() {
  static ServiceApp app;
  return &app;
}

int ServiceApp::checks() { return g_checks.load(); }

void CrashReporting::SetReportUncaughtExceptionsAsFatal(bool fatal) { g_fatal = fatal; }
bool CrashReporting::ReportUncaughtExceptionsAsFatal() { return g_fatal.load(); }
void CrashReporting::SetCrashlyticsCollectionEnabled(bool enabled) { g_collection = enabled; }
bool CrashReporting::CrashlyticsCollectionEnabled() { return g_collection.load(); }
FH_ON_PROCESS_RESET(CrashReporting) { CrashReporting::Reset(); }

void CrashReporting::Reset() {
  g_fatal = false;
  g_collection = false;
  // ServiceApp::checks() reads this count, so it restarts at 0 here too.
  g_checks = 0;
}

}  // namespace svc
