#pragma once
// Stand-in for the analytics, remote-configuration and crash-reporting SDK:
// the event log. Events are kept in memory (scenario scripts read them) and
// appended to "events.jsonl" in the data folder, one JSON object a line.
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace svc {

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, double> value;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
  double time = 0;  // game time (unscaled) when logged
};

class Analytics {
 public:
  // An empty name is dropped with a warning. Names outside the usual SDK
  // rules (1 to 40 characters: a letter, then letters, digits and '_') are
  // kept, with a warning, so nothing the game logs goes missing here.
  static void LogEvent(std::string_view name);
  static void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);

  static const std::vector<AnalyticsEvent>& Events();
  static bool Logged(std::string_view name);
  static int Count(std::string_view name);
  static void Clear();

  // Where the log is appended; empty keeps it in memory only.
  static void SetLogFile(std::filesystem::path file);
  static bool IsValidEventName(std::string_view name);
};

}  // namespace svc
