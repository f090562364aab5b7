/*
 * Reads the second analytics SDK's settings from a JSON file and puts the two analytics components
 * into the splash scene. BuildAnalyticsStartup asks the loader for the settings, the loader reads
 * the whole file and hands the text to the parser, and the parser returns a filled struct plus a
 * list of problems that the loader logs. A refused value keeps its default, so bad input does not
 * stop the start. RemoteServerFile stands apart: it only picks a path.
 */
#include "content/services/analytics_startup.h"

#include <fstream>

#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/core/json_input.h"
#include "game/ads/firebase_manager.h"
#include "game/ads/solar_engine_intergration.h"
#include "services/analytics/remote_config.h"

namespace content {

namespace {

// The kind of a value, without any of its content (these values are secrets).
const char* Kind(const nlohmann::json& v) {
  if (v.is_string()) return "a text";
  if (v.is_number()) return "a number";
  if (v.is_boolean()) return "a switch";
  if (v.is_array()) return "a list";
  if (v.is_object()) return "an object";
  return "null";
}

}  // namespace

// `problems` may be null, in which case refusals pass silently; the returned settings are the same
// either way.
AnalyticsSdkSettings ParseAnalyticsSdkSettings(std::string_view text, std::vector<std::string>* problems) {
  namespace ji = eng::json_input;
  AnalyticsSdkSettings s;
  std::string why;
  const std::optional<nlohmann::json> doc = ji::Parse(text, {16 * 1024, 2}, &why);
  auto problem = [&](std::string line) {
    if (problems) problems->push_back(std::move(line));
  };
  // `why` only matters when parsing failed; a document such as [1, 2] parses but is refused here
  // with its own message.
  if (!doc || !doc->is_object()) {
    problem(doc ? "the file must hold an object" : "unreadable: " + why);
    return s;
  }
  // Pairing each key with the field it fills puts both through the same checks, and a bad one does
  // not stop the other from being read.
  for (auto [key, target] : {std::pair{"AppKey", &s.appKey}, std::pair{"UserCode", &s.userCode}}) {
    auto it = doc->find(key);
    if (it == doc->end()) {
      problem(eng::Cat("\"", key, "\" is missing; left empty"));
    } else if (!it->is_string() || it->get_ref<const std::string&>().size() > 256) {
      // The value is a secret: say only what kind it is.
      problem(eng::Cat("\"", key, "\" must be a text of at most 256 bytes, not ", it->is_string() ? "a longer text" : Kind(*it),
                       "; left empty"));
    } else {
      *target = it->get<std::string>();
    }
  }
  // Unlike the two texts, a missing switch is no problem and stays off. A value of 1 is a number,
  // not a boolean, so it is reported and stays off too.
  if (auto it = doc->find("isDebug"); it != doc->end()) {
    if (it->is_boolean()) s.isDebug = it->get<bool>();
    else problem(std::string("\"isDebug\" must be true or false, not ") + Kind(*it) + "; off");
  }
  return s;
}

AnalyticsSdkSettings LoadAnalyticsSdkSettings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::LogWarning(eng::Cat("Analytics settings: cannot read ", file.string(), "; the second SDK starts without an app key"));
    return {};
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> problems;
  AnalyticsSdkSettings s = ParseAnalyticsSdkSettings(text, &problems);
  for (const std::string& p : problems) eng::LogWarning(eng::Cat("Analytics settings: ", file.filename().string(), ": ", p));
  return s;
}

std::filesystem::path AnalyticsSdkSettingsFile() { return AssetsDir() / "services" / "analytics_sdk.json"; }

std::filesystem::path RemoteServerFile(const std::filesystem::path& dataDir) {
  if (!dataDir.empty()) {
    // The error_code form of exists() does not throw on a file system error; it yields false and
    // the shipped file is used.
    std::error_code ec;
    const std::filesystem::path own = dataDir / svc::kRemoteServerFile;
    if (std::filesystem::exists(own, ec)) return own;
  }
  return AssetsDir() / "services" / svc::kRemoteServerFile;
}

void BuildAnalyticsStartup(eng::Engine& engine) {
  const AnalyticsSdkSettings s = LoadAnalyticsSdkSettings(AnalyticsSdkSettingsFile());
  auto scope = engine.Build();
  engine.CreateObject("FirebaseManager")->AddComponent<game::FirebaseManager>();
  auto* solar = engine.CreateObject("SolarEngineIntergration")->AddComponent<game::SolarEngineIntergration>();
  solar->AppKey = s.appKey;
  solar->UserCode = s.userCode;
  solar->isDebug = s.isDebug;
}

}  // namespace content
