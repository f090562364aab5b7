#pragma once
// Engine logging: every line goes to an in-memory sink (read by tests and
// scenario scripts) and, above a chosen level, to stderr.
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

void Write(LogLevel level, std::string_view text);

// Lines written since the start of the process (or the last Clear).
const std::vector<LogLine>& Lines();
void Clear();
// True when any line so far contains `needle`.
bool Contains(std::string_view needle);
// Lowest level that is echoed to stderr (Info by default; Off silences it).
void SetStderrLevel(LogLevel level);
LogLevel StderrLevel();
// The sink keeps at most this many lines; older ones are dropped first.
void SetCapacity(std::size_t lines);
// Also appends every line to this file (empty path: no file). Returns false
// when the file cannot be opened.
bool SetFile(const std::string& path);
void Flush();

}  // namespace log

// Concatenate anything streamable into one string.
template <class... Args>
std::string Cat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

inline void LogInfo(std::string_view text) { log::Write(LogLevel::Info, text); }
inline void LogWarning(std::string_view text) { log::Write(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { log::Write(LogLevel::Error, text); }

}  // namespace eng
