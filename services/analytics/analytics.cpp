/*
 * Records named events in a process-wide list and, when a log file is set, as JSON lines on disk.
 * LogEvent checks the name, stamps the time, writes through Append and then stores the event;
 * Events, Logged and Count read just the list. SetLogFile names the file, which Append opens at
 * the first event after that.
 */
#include "services/analytics/analytics.h"
#include "engine/core/process_state.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"

namespace svc {
namespace {

struct State {
  std::vector<AnalyticsEvent> events;
  std::filesystem::path file;
  std::ofstream out;  // kept open: events come one at a time all through play
};

State& state() {
  static State s;
  return s;
}

void Append(const AnalyticsEvent& e) {
  State& s = state();
  if (s.file.empty()) return;
  nlohmann::json j;
  j["event"] = e.name;
  j["time"] = e.time;
  if (!e.parameters.empty()) {
    nlohmann::json params = nlohmann::json::object();
    for (const AnalyticsParameter& p : e.parameters) {
      // The visit writes whichever type the variant holds, so text becomes a JSON string and a
      // double a JSON number.
      std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    j["parameters"] = params;
  }
  if (!s.out.is_open()) {
    s.out.open(s.file, std::ios::app);
    if (!s.out) {
      eng::LogWarning(eng::Cat("Analytics: cannot append to ", s.file.string(), "; events stay in memory"));
      // With the path cleared, later calls return at the top: one warning, not one per event,
      // until SetLogFile names a file again.
      s.file.clear();
      return;
    }
  }
  // Flushed per line, so a killed game keeps every event it logged.
  s.out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

}  // namespace

bool Analytics::IsValidEventName(std::string_view name) {
  if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

void Analytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void Analytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  if (name.empty()) {
    eng::LogWarning("Analytics: an event without a name was dropped");
    return;
  }
  if (!IsValidEventName(name)) {
    eng::LogWarning(eng::Cat("Analytics: event name '", name, "' breaks the usual SDK naming rules"));
  }
  AnalyticsEvent e;
  e.name = std::string(name);
  e.parameters = std::move(parameters);
  // Without a running engine the time stays 0.
  if (eng::Engine* engine = eng::Engine::CurrentOrNull()) e.time = engine->clock().unscaledTime;
  // Must come before the push_back, which moves the event's contents away.
  Append(e);
  state().events.push_back(std::move(e));
}

const std::vector<AnalyticsEvent>& Analytics::Events() { return state().events; }

bool Analytics::Logged(std::string_view name) { return Count(name) > 0; }

int Analytics::Count(std::string_view name) {
  int n = 0;
  for (const AnalyticsEvent& e : state().events) {
    if (e.name == name) ++n;
  }
  return n;
}

// Empties the list alone; lines already in the file stay.
void Analytics::Clear() { state().events.clear(); }
void Analytics::SetLogFile(std::filesystem::path file) {
  State& s = state();
  if (s.out.is_open()) s.out.close();
  // Drops error flags left by a failed open or write, so they do not carry over to the next file.
  s.out.clear();
  s.file = std::move(file);
}

// A relaunch starts with no events in memory; SetUpGame names the file again.
FH_ON_PROCESS_RESET(Analytics) {
  Analytics::Clear();
  Analytics::SetLogFile({});
}

}  // namespace svc
