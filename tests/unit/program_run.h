// Runs a built program (or code that ends with exit) in a folder of its own, for the tests of
// what a user sees when runs fail, are killed or overlap: fork, a hook for limits in the child,
// exec, wait. Every unit test that starts a process starts it here.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace program_run {

inline std::string bin(const std::string &program) { return std::string(GENTRAX_BIN_DIR) + "/" + program; }

inline std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void write_file(const std::string &path, const std::string &data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

// The names in a folder, without "." and "..".
inline std::set<std::string> entries(const std::string &path) {
  std::set<std::string> names;
  if (DIR *d = opendir(path.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// A new empty folder, removed with what it holds when the value goes.
struct folder {
  std::string path;
  folder() {
    char name[] = "/tmp/gentrax-run-XXXXXX";
    path = mkdtemp(name);
  }
  ~folder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string &leaf) const { return path + "/" + leaf; }
  std::set<std::string> entries() const { return program_run::entries(path); }
};

// Whether process pid holds a new output file open in folder dir: an unnamed one (shown as
// "dir/#inode (deleted)") or a named one beginning with a dot.
inline bool writing_new_file(pid_t pid, const std::string &dir) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  char real[4096];
  if (!realpath(dir.c_str(), real)) return false;
  const std::string prefix = std::string(real) + "/";
  bool found = false;
  if (DIR *d = opendir(fds.c_str())) {
    while (dirent *e = readdir(d)) {
      char link[4096];
      ssize_t n = readlink((fds + "/" + e->d_name).c_str(), link, sizeof link - 1);
      if (n <= 0) continue;
      std::string to(link, std::size_t(n));
      if (to.compare(0, prefix.size(), prefix) != 0) continue;
      char first = to[prefix.size()];
      if (first == '#' || first == '.') found = true;
    }
    closedir(d);
  }
  return found;
}

// Makes a folder take no new files for as long as the value lives: its permission bits where
// they hold (not for root), else the immutable flag. `ok` is false when neither can be done.
struct closed_folder {
  std::string path;
  bool ok = false, immutable = false;
  explicit closed_folder(const std::string &p) : path(p) {
    if (geteuid() != 0) {
      ok = chmod(p.c_str(), 0555) == 0;
      return;
    }
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      ok = immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
  }
  ~closed_folder() {
    if (!ok) return;
    if (!immutable) {
      chmod(path.c_str(), 0755);
      return;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
  }
  closed_folder(const closed_folder &) = delete;
  closed_folder &operator=(const closed_folder &) = delete;
};

struct started {
  pid_t pid = -1;
  std::string stdout_path;
};

// Forks. The child goes into folder dir, takes standard input from /dev/null and writes its
// standard output to a file beside the folder (standard error too when `with_stderr`), runs
// in_child (limits, environment) and then `body`, which should not return (an exec, or work
// that ends with _exit).
inline started fork_into(const std::string &dir, const std::function<void()> &in_child,
                         const std::function<void()> &body, bool with_stderr = true) {
  static int count = 0;
  started s;
  s.stdout_path = dir + ".stdout" + std::to_string(count++);
  std::fflush(nullptr);  // nothing buffered here is written twice
  s.pid = fork();
  if (s.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int out = open(s.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(121);
    dup2(out, 1);
    if (with_stderr) dup2(out, 2);  // the programs write nothing there; a loader's or library's complaint shows
    dup2(in, 0);
    if (in_child) in_child();
    body();
    _exit(122);
  }
  return s;
}

// Starts program with args in folder dir (see fork_into); in_child runs in the child before exec.
inline started start(const std::string &dir, const std::string &program, const std::vector<std::string> &args,
                     const std::function<void()> &in_child = {}) {
  return fork_into(dir, in_child, [&] {
    std::vector<char *> argv;
    std::string path = bin(program);
    argv.push_back(&path[0]);
    std::vector<std::string> copies = args;
    for (auto &a : copies) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  });
}

struct finished {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
};

inline finished wait_for(const started &s) {
  finished f;
  int raw = 0;
  waitpid(s.pid, &raw, 0);
  f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  f.out = read_file(s.stdout_path);
  unlink(s.stdout_path.c_str());
  return f;
}

inline finished run(const std::string &dir, const std::string &program, const std::vector<std::string> &args,
                    const std::function<void()> &in_child = {}) {
  return wait_for(start(dir, program, args, in_child));
}

// Runs `body` in a child in folder dir, for code that ends the run with exit(); its exit
// status (0 when body returns) and standard output. Standard error stays the test's, so that
// a failed expectation in the child shows.
inline finished run_in_child(const std::string &dir, const std::function<void()> &body) {
  return wait_for(fork_into(dir, {}, [&] {
    body();
    std::fflush(stdout);
    _exit(0);
  }, false));
}

}  // namespace program_run
