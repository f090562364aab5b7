#pragma once
// The start of the analytics services, placed in the splash scene (so once a
// run): FirebaseManager and the second SDK's SolarEngineIntergration, whose
// app key, user code and debug switch come from
// assets/services/analytics_sdk.json. Log lines about that file name keys and
// kinds, never a value.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Engine;
}

namespace content {

struct AnalyticsSdkSettings {
  std::string appKey;
  std::string userCode;
  bool isDebug = false;
};
// `problems` gets one line per refused value (left empty or off).
AnalyticsSdkSettings ParseAnalyticsSdkSettings(std::string_view text, std::vector<std::string>* problems);
AnalyticsSdkSettings LoadAnalyticsSdkSettings(const std::filesystem::path& file);
std::filesystem::path AnalyticsSdkSettingsFile();

// The remote configuration's server file: the data folder's, else the shipped one.
std::filesystem::path RemoteServerFile(const std::filesystem::path& dataDir);

void BuildAnalyticsStartup(eng::Engine& engine);

}  // namespace content
