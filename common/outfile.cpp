// Output files replaced whole: written as a new file in the target's folder, which takes the
// target's name at the end and is removed after a failure or an ending signal (see outfile.h).
#include "common/outfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace outfile {

namespace {

constexpr int most_link_hops = 40;     // as the kernel follows at most
constexpr int most_name_tries = 100;   // new names tried before giving up
constexpr std::size_t kept_leaf = 200;  // of the target's name, in the new file's name

// --- the names a signal removes ---

// A name is copied into a slot before the file is made, and its slot cleared after the file is
// renamed or removed, so that a signal at any moment removes exactly the files of this run.
constexpr int slot_count = 256;
struct watched {
  std::atomic<const char *> name{nullptr};
  std::atomic<bool> folder{false};
};
watched slots[slot_count];
std::mutex slot_lock;  // taking and giving back slots; the handler only reads

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Removes the files of a folder, then the folder: only calls a signal handler may make.
void remove_folder_now(const char *path) {
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buf[4096];
    for (;;) {
      long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        // struct linux_dirent64: inode, offset, record length, type, name
        unsigned short len;
        std::memcpy(&len, buf + at + 16, sizeof len);
        const char *leaf = buf + at + 19;
        if (std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0) ::unlinkat(fd, leaf, 0);
        at += len;
      }
    }
    ::close(fd);
  }
  ::rmdir(path);
}

void remove_all_watched() {
  for (watched &w : slots)
    if (const char *p = w.name.load()) {
      if (w.folder.load())
        remove_folder_now(p);
      else
        ::unlink(p);
    }
}

extern "C" void remove_watched_and_end(int sig) {
  remove_all_watched();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered, with its default action, when the handler returns
}

// The handlers are set once, for the signals whose action is still the default: a program
// that handles or ignores a signal itself keeps its own way.
void set_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : ending_signals) {
      struct sigaction now {};
      if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
      struct sigaction act {};
      act.sa_handler = remove_watched_and_end;
      sigemptyset(&act.sa_mask);
      ::sigaction(sig, &act, nullptr);
    }
  });
}

// A file size limit fails a write with EFBIG, which the program reports, instead of ending it
// by a signal while the new file has a name.
void ignore_size_signal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
  });
}

// The copies of the names live as long as their slots.
std::string slot_names[slot_count];

}  // namespace

void remove_watched() { remove_all_watched(); }

int watch(const std::string &path, bool folder) {
  set_handlers();
  std::lock_guard<std::mutex> hold(slot_lock);
  for (int i = 0; i < slot_count; ++i) {
    if (slots[i].name.load()) continue;
    slot_names[i] = path;
    slots[i].folder.store(folder);
    slots[i].name.store(slot_names[i].c_str());
    return i;
  }
  return -1;
}

void unwatch(int slot) {
  if (slot < 0 || slot >= slot_count) return;
  std::lock_guard<std::mutex> hold(slot_lock);
  slots[slot].name.store(nullptr);
}

namespace {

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
  return folder + "." + leaf + "." + std::to_string(long(getpid())) + "-" + std::to_string(attempt) + ".tmp";
}

// The process number in a name this file gives (".LEAF.PID-N.tmp", or ".LEAF.PID-N.tmp.old" for
// the old copy of a set), or 0 when the name is none of them.
long pid_in_name(const char *leaf) {
  std::size_t n = std::strlen(leaf);
  if (n < 8 || leaf[0] != '.') return 0;
  std::string s(leaf, n);
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".old") == 0) s.resize(s.size() - 4);
  if (s.size() < 4 || s.compare(s.size() - 4, 4, ".tmp") != 0) return 0;
  s.resize(s.size() - 4);
  std::size_t dash = s.rfind('-'), dot = s.rfind('.', dash == std::string::npos ? 0 : dash);
  if (dash == std::string::npos || dot == std::string::npos || dot == 0 || dash < dot + 2 || dash + 1 == s.size())
    return 0;
  for (std::size_t i = dot + 1; i < s.size(); ++i)
    if (i != dash && (s[i] < '0' || s[i] > '9')) return 0;
  return std::strtol(s.c_str() + dot + 1, nullptr, 10);
}

// A run killed (by a signal no handler sees) while its new files had names, in the moment of
// its commit or where the file system has no unnamed files, leaves them behind: the next run
// that writes into the folder removes those of processes that no longer run. Once a folder.
void sweep(const std::string &target) {
  static std::mutex lock;
  static std::vector<std::string> swept;
  const std::string folder = folder_to_open(target);
  {
    std::lock_guard<std::mutex> hold(lock);
    if (std::find(swept.begin(), swept.end(), folder) != swept.end()) return;
    swept.push_back(folder);
  }
  DIR *d = ::opendir(folder.c_str());
  if (!d) return;
  while (dirent *e = ::readdir(d)) {
    long pid = pid_in_name(e->d_name);
    if (pid <= 0 || pid == long(getpid())) continue;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to ask
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

std::FILE *open_in_place(output &o, const std::string &name) {
  o.in_place = true;
  o.f = std::fopen(name.c_str(), "wb");
  return o.f;
}

// Sets the name of the new file, watched by the signal handler before the file exists.
void name_temp(output &o, const std::string &name) {
  o.temp = name;
  if (o.slot < 0) o.slot = watch(name, false);
}

void forget_temp(output &o) {
  unwatch(o.slot);
  o.slot = -1;
  o.temp.clear();
}

// An unnamed file in the target's folder: it vanishes with the process, whatever ends it. It is
// named at the end through /proc, so without /proc the named file is taken from the start.
int create_unnamed(output &o) {
  if (::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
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
    name_temp(o, name);
    int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    int err = errno;
    forget_temp(o);
    errno = err;
    if (err != EEXIST) return -1;
  }
  return -1;
}

void drop_temp(output &o) {
  if (o.keep_fd >= 0) ::close(o.keep_fd);
  o.keep_fd = -1;
  if (!o.temp.empty()) ::unlink(o.temp.c_str());
  forget_temp(o);
}

// Fails with errno kept.
bool fail(output &o) {
  int err = errno;
  drop_temp(o);
  errno = err;
  return false;
}

// The unnamed file gets a name beside the target, from which it is renamed.
bool name_unnamed(output &o) {
  std::string self = "/proc/self/fd/" + std::to_string(o.keep_fd);
  for (int attempt = 0; attempt < most_name_tries; ++attempt) {
    std::string name = temp_name(o.target, attempt);
    name_temp(o, name);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      ::close(o.keep_fd);
      o.keep_fd = -1;
      return true;
    }
    int err = errno;
    forget_temp(o);
    errno = err;
    if (err != EEXIST) return false;
  }
  return false;
}

// The owner and group of the file replaced, where the user may give them (the group alone when
// the owner cannot be given), then its permissions, which a change of owner may have cleared.
void keep_owner_and_mode(const output &o, int fd) {
  if (::fchown(fd, o.owner, o.group) != 0 && ::fchown(fd, uid_t(-1), o.group) != 0) {
    // a file of another user or group: the new file is this user's
  }
  ::fchmod(fd, o.mode);
}

// What one commit did, so it can be undone while the others are not done yet.
enum class step { none, exchanged, linked_old, created };

struct undo {
  output *o = nullptr;
  step done = step::none;
  std::string old_copy;  // the old target under another name (linked_old)
};

// Gives the target the new file. An existing target is exchanged with the new file, whose name
// then holds the old one until every output is done: a plain rename over an existing file makes
// some file systems write the new file out at once, and the old one could not be put back.
bool replace(undo &u) {
  output &o = *u.o;
  struct stat now;
  if (::lstat(o.target.c_str(), &now) == 0 && S_ISDIR(now.st_mode)) {
    errno = EISDIR;  // made a folder while the file was written: an exchange would move it
    return false;
  }
  if (::renameat2(AT_FDCWD, o.temp.c_str(), AT_FDCWD, o.target.c_str(), RENAME_EXCHANGE) == 0) {
    u.done = step::exchanged;
    return true;
  }
  if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) return false;
  // no exchange on this file system, or no target any more: the old file, if any, is kept
  // under a second name until the end
  struct stat st;
  if (::lstat(o.target.c_str(), &st) == 0) {
    for (int attempt = 0; attempt < most_name_tries && u.old_copy.empty(); ++attempt) {
      std::string name = temp_name(o.target, attempt) + ".old";
      if (::link(o.target.c_str(), name.c_str()) == 0)
        u.old_copy = name;
      else if (errno != EEXIST)
        return false;
    }
    if (u.old_copy.empty()) return false;
    if (std::rename(o.temp.c_str(), o.target.c_str()) != 0) {
      int err = errno;
      ::unlink(u.old_copy.c_str());
      u.old_copy.clear();
      errno = err;
      return false;
    }
    u.done = step::linked_old;
    return true;
  }
  if (std::rename(o.temp.c_str(), o.target.c_str()) != 0) return false;
  u.done = step::created;
  return true;
}

// Puts the old target back after a later output failed; the new file is removed.
void put_back(undo &u) {
  output &o = *u.o;
  switch (u.done) {
    case step::exchanged:
      ::renameat2(AT_FDCWD, o.temp.c_str(), AT_FDCWD, o.target.c_str(), RENAME_EXCHANGE);
      break;
    case step::linked_old:
      std::rename(u.old_copy.c_str(), o.target.c_str());
      u.old_copy.clear();
      break;
    case step::created:
      ::unlink(o.target.c_str());
      o.temp.clear();  // the name went with the rename
      break;
    case step::none:
      break;
  }
  u.done = step::none;
}

// Every output done: what holds an old file goes.
void finish(undo &u) {
  output &o = *u.o;
  if (u.done == step::exchanged) ::unlink(o.temp.c_str());
  if (!u.old_copy.empty()) ::unlink(u.old_copy.c_str());
  forget_temp(o);
}

// While the targets change, the ending signals wait, so that an interrupt cannot leave some
// targets new and others old.
struct signals_held {
  sigset_t before;
  signals_held() {
    sigset_t all;
    sigemptyset(&all);
    for (int sig : ending_signals) sigaddset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &before);
  }
  ~signals_held() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

// While a set of outputs is committed, the folders of its targets are locked, so that two runs
// that replace the same set at once leave the set of one or of the other, never a mixture.
struct folders_locked {
  std::vector<int> fds;
  explicit folders_locked(const std::vector<undo> &steps) {
    if (steps.size() < 2) return;  // one rename is a whole in itself
    std::vector<std::string> folders;
    for (const undo &u : steps) folders.push_back(folder_to_open(u.o->target));
    std::sort(folders.begin(), folders.end());  // always in one order: no two runs wait for each other
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string &f : folders) {
      int fd = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;  // not lockable: the set is still all or none for this run
      while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      fds.push_back(fd);
    }
  }
  ~folders_locked() {
    for (int fd : fds) ::close(fd);  // closing gives the lock back
  }
};

}  // namespace

bool refused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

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
  abandon(o);
  o = output{};
  ignore_size_signal();
  o.target = final_target(name);
  struct stat st;
  if (::stat(o.target.c_str(), &st) != 0) {
    // a name that cannot be looked at: the open itself says why
    if (errno != ENOENT) return open_in_place(o, name);
  } else if (!S_ISREG(st.st_mode)) {
    return open_in_place(o, name);
  } else {
    o.existed = true;
    o.owner = st.st_uid;
    o.group = st.st_gid;
    o.mode = st.st_mode & 07777;
  }
  sweep(o.target);
  int fd = create_unnamed(o);
  if (fd < 0 && !refused(errno)) fd = create_named(o);
  if (fd < 0) return nullptr;  // refused: the existing file is never rewritten in place
  if (o.existed) keep_owner_and_mode(o, fd);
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

bool commit(output &o) { return commit_all({&o}); }

bool commit_all(const std::vector<output *> &outs) {
  std::vector<undo> steps;
  for (output *o : outs)
    if (o && !o->in_place && o->closed) steps.push_back(undo{o, step::none, std::string()});
  auto give_up = [&](std::size_t done) {
    int err = errno;
    while (done > 0) put_back(steps[--done]);
    for (undo &u : steps) {
      u.o->closed = false;
      drop_temp(*u.o);
    }
    errno = err;
    return false;
  };
  // from the first name to the last exchange no ending signal comes between: a kill -9 alone
  // can leave names behind, which the next run removes (sweep)
  signals_held held;
  for (undo &u : steps)
    if (u.o->keep_fd >= 0 && !name_unnamed(*u.o)) return give_up(0);
  folders_locked locked(steps);
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (!replace(steps[i])) return give_up(i);
  for (undo &u : steps) {
    u.o->closed = false;
    finish(u);
  }
  return true;
}

void abandon(output &o) {
  if (o.f) std::fclose(o.f);
  o.f = nullptr;
  o.closed = false;
  drop_temp(o);
}

}  // namespace outfile
