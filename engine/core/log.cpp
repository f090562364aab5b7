/*
 * Sends each line to memory, then to stderr if its level passes the threshold, then to the
 * optional file. All functions share one sink, built on first use, so logging also works during
 * static initialisation. A process reset clears the lines but keeps the settings.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/process_state.h"

namespace eng::log {
namespace {

struct Sink {
  std::vector<LogLine> lines;
  std::size_t capacity = 1'000'000;
  LogLevel stderrLevel = LogLevel::Info;
  std::FILE* file = nullptr;
};

Sink& sink() {
  static Sink s;
  return s;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    case LogLevel::Off: break;
  }
  return "";
}

}  // namespace

void Write(LogLevel level, std::string_view text) {
  Sink& s = sink();
  // With the default capacity, the write that finds 1,000,000 lines drops 500,000 and leaves
  // 500,001.
  if (s.lines.size() >= s.capacity && !s.lines.empty()) {
    // Drop the oldest half at once so trimming stays cheap.
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(s.lines.size() / 2));
  }
  s.lines.push_back(LogLine{level, std::string(text)});
  // Off compares above every other level, so it needs its own test to stay off stderr.
  if (level >= s.stderrLevel && level != LogLevel::Off) {
    // A string_view need not end in NUL, so the length is passed explicitly.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  if (s.file) {
    std::fprintf(s.file, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    // Errors are flushed at once so that they survive a crash; lower levels may wait in the
    // buffer.
    if (level >= LogLevel::Error) std::fflush(s.file);
  }
}

bool SetFile(const std::string& path) {
  Sink& s = sink();
  // The old file is closed first, so a failed open leaves no log file at all.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Flush() {
  if (sink().file) std::fflush(sink().file);
  std::fflush(stderr);
}

const std::vector<LogLine>& Lines() { return sink().lines; }
void Clear() { sink().lines.clear(); }

bool Contains(std::string_view needle) {
  for (const LogLine& line : sink().lines) {
    if (line.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

void SetStderrLevel(LogLevel level) { sink().stderrLevel = level; }
LogLevel StderrLevel() { return sink().stderrLevel; }
void SetCapacity(std::size_t lines) { sink().capacity = lines == 0 ? 1 : lines; }

// A relaunch starts with an empty log; where it goes (stderr level, file,
// capacity) comes from the command line and stays.
FH_ON_PROCESS_RESET(log_lines) { sink().lines.clear(); }

}  // namespace eng::log
