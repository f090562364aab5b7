#pragma once
// Replace a file so that a crash at any moment leaves either the old or the new
// contents: write "<file>.tmp" next to it, fsync, rename over, fsync the directory.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

std::filesystem::path AtomicTempPath(const std::filesystem::path& file);

// Creates the parent directory when missing. On failure returns false with the
// reason in `why`, removes the temporary file and leaves the target untouched.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* why);

}  // namespace eng
