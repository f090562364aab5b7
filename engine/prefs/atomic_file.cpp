#include "engine/prefs/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace {

// system_category().message is strerror_r underneath: safe off the game thread.
std::string Errno(std::string_view what, const std::filesystem::path& path, int error) {
  return Cat(what, " ", path.string(), ": ", std::system_category().message(error));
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

AtomicWriteResult WriteFileAtomicallyOnAnyThread(const std::filesystem::path& file, std::string_view bytes) {
  AtomicWriteResult r;
  auto fail = [&r](std::string why, int error) {
    r.ok = false;
    r.why = std::move(why);
    r.error = error;
    return r;
  };
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail(Cat("cannot create directory ", dir.string(), ": ", ec.message()), ec.value());

  const std::filesystem::path tmp = AtomicTempPath(file);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int e = errno;
    return fail(Errno("cannot create", tmp, e), e);
  }
  // The data must be on disk before the rename makes it the real file; otherwise
  // a power cut can leave a renamed but empty file.
  auto step = [&](bool done, std::string_view what, const std::filesystem::path& path) {
    if (done) return true;
    const int e = errno;
    fail(Errno(what, path, e), e);
    return false;
  };
  bool ok = step(WriteAll(fd, bytes), "cannot write", tmp);
  ok = ok && step(::fsync(fd) == 0, "cannot fsync", tmp);
  // Close even after a failure; only its own failure is reported when all else worked.
  const bool closed = ::close(fd) == 0;
  ok = ok && step(closed, "cannot close", tmp);
  ok = ok && step(std::rename(tmp.c_str(), file.c_str()) == 0, "cannot rename over", file);
  if (!ok) {
    ::unlink(tmp.c_str());
    return r;
  }

  // Make the rename itself durable. The new file is already in place, so a
  // failure here is only reported, not undone.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0) r.warning = Errno("cannot fsync directory", dir, errno);
  if (dirFd >= 0) ::close(dirFd);
  r.ok = true;
  r.error = 0;
  r.why.clear();
  return r;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* why) {
  AtomicWriteResult r = WriteFileAtomicallyOnAnyThread(file, bytes);
  if (!r.warning.empty()) LogWarning(r.warning);
  if (!r.ok) *why = std::move(r.why);
  return r.ok;
}

}  // namespace eng
