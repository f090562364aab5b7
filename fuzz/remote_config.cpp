// Fuzz target: the remote-configuration server file and its values. Whatever
// the file holds, the reader gives a server or a short reason, every value it
// keeps reads as a number or a switch without fault, and the interval
// conversion of any number lands on a whole count of seconds inside the
// 32-bit bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "game/ads/remote_values.h"
#include "services/analytics/remote_config.h"

namespace {

// Problems go into log lines: they must stay short whatever the input holds.
void CheckProblem(const std::string& line) {
  if (line.empty() || line.size() > 400) std::abort();
}

void CheckInterval(double v) {
  const float seconds = game::RemoteIntervalSeconds(v);
  if (!std::isfinite(seconds) || seconds != std::trunc(seconds)) std::abort();
  if (seconds < -2147483648.f || seconds > 2147483648.f) std::abort();
  if (std::isnan(v) && seconds != 0.f) std::abort();
  if (v >= 2147483647.0 && game::RemoteIntervalToInt(v) != 2147483647) std::abort();
  if (v <= -2147483648.0 && game::RemoteIntervalToInt(v) != -2147483647 - 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const std::optional<svc::RemoteServer> server = svc::ParseRemoteServer(text, &problems);
  for (const std::string& p : problems) CheckProblem(p);
  if (!server) {
    if (problems.size() != 1) std::abort();
    return 0;
  }
  if (server->dependencyLatency < 0 || server->fetchLatency < 0 || server->activateLatency < 0) std::abort();
  for (const auto& [key, value] : server->values) {
    if (key.empty()) std::abort();
    const svc::ConfigValue v(value, svc::ValueSource::RemoteValue);
    if (const std::optional<double> d = v.TryDouble()) CheckInterval(*d);
    (void)v.TryBool();
    CheckInterval(v.DoubleValue());
  }
  // The value text alone, as a server might send any key.
  const svc::ConfigValue raw(std::string(text.substr(0, 64)), svc::ValueSource::RemoteValue);
  if (const std::optional<double> d = raw.TryDouble()) CheckInterval(*d);
  (void)raw.TryBool();
  return 0;
}
