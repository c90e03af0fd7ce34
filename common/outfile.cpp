// Output files replaced whole: written under a temporary name in the target's folder, renamed
// over the target at the end, removed after a failure.
#include "common/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace outfile {

namespace {

constexpr int most_link_hops = 40;   // as the kernel follows at most
constexpr int most_name_tries = 100; // temporary names tried before giving up
constexpr std::size_t kept_leaf = 200;  // of the target's name, in the temporary name

std::string folder_of(const std::string &name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string folder_to_open(const std::string &name) {
  std::string folder = folder_of(name);
  return folder.empty() ? std::string(".") : folder;
}

// A name beside the target that no other run uses: the process number and a counter.
std::string temp_name(const std::string &target, int attempt) {
  std::string folder = folder_of(target);
  std::string leaf = target.substr(folder.size()).substr(0, kept_leaf);
  return folder + "." + leaf + "." + std::to_string(long(getpid())) + "-" + std::to_string(attempt) +
         ".tmp";
}

std::FILE *open_in_place(output &o, const std::string &name) {
  o.in_place = true;
  o.f = std::fopen(name.c_str(), "wb");
  return o.f;
}

// An unnamed file in the target's folder: it vanishes with the process, whatever ends it.
int create_unnamed(output &o) {
  int fd = ::open(folder_to_open(o.target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  o.keep_fd = ::dup(fd);
  if (o.keep_fd < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A named file, where the file system has no unnamed ones.
int create_named(output &o) {
  for (int attempt = 0; attempt < most_name_tries; ++attempt) {
    std::string name = temp_name(o.target, attempt);
    int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      o.temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void drop_temp(output &o) {
  if (o.keep_fd >= 0) ::close(o.keep_fd);
  o.keep_fd = -1;
  if (!o.temp.empty()) ::unlink(o.temp.c_str());
  o.temp.clear();
}

// Fails with errno kept.
bool fail(output &o) {
  int err = errno;
  drop_temp(o);
  errno = err;
  return false;
}

// The unnamed file gets a temporary name, from which it is renamed.
bool name_unnamed(output &o) {
  std::string self = "/proc/self/fd/" + std::to_string(o.keep_fd);
  for (int attempt = 0; attempt < most_name_tries; ++attempt) {
    std::string name = temp_name(o.target, attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      o.temp = name;
      ::close(o.keep_fd);
      o.keep_fd = -1;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::string final_target(const std::string &name) {
  std::string path = name;
  for (int hop = 0; hop < most_link_hops; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char text[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    if (n < 0 || n == ssize_t(sizeof text)) return path;
    std::string link(text, size_t(n));
    path = link[0] == '/' ? link : folder_of(path) + link;
  }
  return path;
}

std::FILE *open(output &o, const std::string &name) {
  o = output{};
  o.target = final_target(name);
  struct stat st;
  if (::stat(o.target.c_str(), &st) != 0) {
    // a name that cannot be looked at: the open itself says why
    if (errno != ENOENT) return open_in_place(o, name);
  } else if (!S_ISREG(st.st_mode)) {
    return open_in_place(o, name);
  } else {
    o.keep_mode = true;
    o.mode = st.st_mode & 07777;
  }
  int fd = create_unnamed(o);
  if (fd < 0) fd = create_named(o);
  if (fd < 0) {
    // a folder that takes no new files still lets an existing file be rewritten
    if (o.keep_mode && (errno == EACCES || errno == EPERM)) return open_in_place(o, name);
    return nullptr;
  }
  if (o.keep_mode) ::fchmod(fd, o.mode);
  o.f = ::fdopen(fd, "wb");
  if (!o.f) {
    int err = errno;
    ::close(fd);
    drop_temp(o);
    errno = err;
  }
  return o.f;
}

bool close(output &o) {
  if (!o.f) return true;
  std::FILE *f = o.f;
  o.f = nullptr;
  bool written = !std::ferror(f);
  int err = errno;
  if (std::fclose(f) != 0) return fail(o);
  if (!written) {
    errno = err ? err : EIO;
    return fail(o);
  }
  o.closed = true;
  return true;
}

bool commit(output &o) {
  if (o.in_place || !o.closed) return true;
  o.closed = false;
  if (o.keep_fd >= 0 && !name_unnamed(o)) return fail(o);
  // An existing target is exchanged with the new file, whose name then holds the old one, and
  // that is removed: a plain rename over an existing file makes some file systems write the new
  // file out at once (a guard against power failures, which this does not claim to survive).
  if (o.keep_mode && ::renameat2(AT_FDCWD, o.temp.c_str(), AT_FDCWD, o.target.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(o.temp.c_str());
    o.temp.clear();
    return true;
  }
  if (std::rename(o.temp.c_str(), o.target.c_str()) != 0) return fail(o);
  o.temp.clear();
  return true;
}

void abandon(output &o) {
  if (o.f) std::fclose(o.f);
  o.f = nullptr;
  o.closed = false;
  drop_temp(o);
}

}  // namespace outfile
