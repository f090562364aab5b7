#include "engine/prefs/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace {

std::string Errno(std::string_view what, const std::filesystem::path& path) {
  return Cat(what, " ", path.string(), ": ", std::strerror(errno));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* why) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *why = Cat("cannot create directory ", dir.string(), ": ", ec.message());
    return false;
  }

  const std::filesystem::path tmp = AtomicTempPath(file);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = Errno("cannot create", tmp);
    return false;
  }
  // The data must be on disk before the rename makes it the real file; otherwise
  // a power cut can leave a renamed but empty file.
  bool ok = WriteAll(fd, bytes);
  if (!ok) *why = Errno("cannot write", tmp);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    *why = Errno("cannot fsync", tmp);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    *why = Errno("cannot close", tmp);
  }
  if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    *why = Errno("cannot rename over", file);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }

  // Make the rename itself durable. The new file is already in place, so a
  // failure here is only reported, not undone.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0) {
    LogWarning(Errno("cannot fsync directory", dir));
  }
  if (dirFd >= 0) ::close(dirFd);
  return true;
}

}  // namespace eng
