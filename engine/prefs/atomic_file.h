#pragma once
// Replace a file so that a crash at any moment leaves either the old or the new
// contents: write "<file>.tmp" next to it, fsync, rename over, fsync the directory.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

std::filesystem::path AtomicTempPath(const std::filesystem::path& file);

struct AtomicWriteResult {
  bool ok = false;
  int error = 0;        // errno of the step that failed (0 when it worked)
  std::string why;      // what failed, for the log
  std::string warning;  // the write worked but the rename may not be durable yet
};

// Creates the parent directory when missing. On failure removes the temporary
// file and leaves the target untouched. Never logs, so it can run on any thread.
AtomicWriteResult WriteFileAtomicallyOnAnyThread(const std::filesystem::path& file, std::string_view bytes);

// The same on the game thread: false with the reason in `why`; the warning is logged.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* why);

}  // namespace eng
