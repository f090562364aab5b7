#pragma once
// Stand-in for the start of the analytics, remote-configuration and
// crash-reporting service: the dependency check (asynchronous; its outcome
// and latency come from the server file, see remote_config.h), the default
// app instance and crash reporting's two switches.
#include <atomic>
#include <string>

#include "services/analytics/remote_config.h"
#include "services/analytics/service_tasks.h"

namespace svc {

class ServiceApp {
 public:
  // Checks the service's dependencies (and would fix what it can): the task
  // completes with a status, or fails, or is cancelled, as the server file says.
  static Task<DependencyStatus> CheckAndFixDependenciesAsync();
  // The default app instance (made on first use).
  static ServiceApp* DefaultInstance();
  const std::string& Name() const { return name_; }
  // Dependency checks started so far (tests).
  static int checks();

 private:
  std::string name_ = "[DEFAULT]";
};

class CrashReporting {
 public:
  static void SetReportUncaughtExceptionsAsFatal(bool fatal);
  static bool ReportUncaughtExceptionsAsFatal();
  static void SetCrashlyticsCollectionEnabled(bool enabled);
  static bool CrashlyticsCollectionEnabled();
  // Both switches off (a fresh install), the check count at 0.
  static void Reset();
};

}  // namespace svc
