// Buffered line input, whole-file replacement of outputs, progress and thread defaults.
#include "gentrax/base/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/pipeline.h"
#include "common/threads.h"
#include "gentrax/base/error.h"

namespace gx {

[[noreturn]] void fail(const std::string &file, long line, const std::string &what) {
  if (line > 0) throw input_error(file + ":" + std::to_string(line) + ": " + what);
  throw input_error(file + ": " + what);
}

[[noreturn]] void fail(const std::string &what) { throw input_error(what); }

static std::string sys_error() { return std::strerror(errno); }

// --- input ---

line_reader::line_reader(const std::string &path) : name_(path), buf_(1 << 20) {
  if (path == "-") {
    f_ = stdin;
    name_ = "(standard input)";
    return;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail(path, 0, "is a folder, not a file");
  f_ = std::fopen(path.c_str(), "rb");
  if (!f_) fail(path, 0, "cannot open: " + sys_error());
  own_ = true;
}

line_reader::line_reader(const std::string &path, std::unique_ptr<byte_source> source)
    : name_(path), source_(std::move(source)), buf_(1 << 20) {
  if (path == "-") name_ = line_reader("-").name();  // standard input is named as in every message
}

line_reader::~line_reader() {
  if (own_ && f_) std::fclose(f_);
}

bool line_reader::fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  if (len_ == buf_.size()) buf_.resize(buf_.size() * 2);
  std::size_t got;
  if (source_) {
    long n = source_->read(buf_.data() + len_, buf_.size() - len_);
    if (n < 0) fail(name_, lineno_ + 1, source_->fault());
    got = std::size_t(n);
  } else {
    got = std::fread(buf_.data() + len_, 1, buf_.size() - len_, f_);
  }
  if (got == 0) {
    if (!source_ && std::ferror(f_)) fail(name_, lineno_, "read error: " + sys_error());
    eof_ = true;
    return false;
  }
  len_ += got;
  return true;
}

bool line_reader::next(std::string &line) {
  std::size_t scanned = pos_;
  for (;;) {
    const char *start = buf_.data() + scanned;
    const char *nl = static_cast<const char *>(std::memchr(start, '\n', len_ - scanned));
    if (nl) {
      std::size_t end = std::size_t(nl - buf_.data());
      std::size_t stop = end > pos_ && buf_[end - 1] == '\r' ? end - 1 : end;
      line.assign(buf_.data() + pos_, stop - pos_);
      pos_ = end + 1;
      ++lineno_;
      return true;
    }
    std::size_t done = len_ - pos_;
    if (!fill()) {
      if (len_ == pos_) return false;
      std::size_t stop = len_ > pos_ && buf_[len_ - 1] == '\r' ? len_ - 1 : len_;
      line.assign(buf_.data() + pos_, stop - pos_);
      pos_ = len_;
      ++lineno_;
      return true;
    }
    scanned = pos_ + done;
  }
}

std::size_t line_reader::read_raw(std::string &out, std::size_t want) {
  if (pos_ == len_ && !fill()) return 0;
  std::size_t n = std::min(want, len_ - pos_);
  out.append(buf_.data() + pos_, n);
  pos_ += n;
  return n;
}

// --- output ---

bool is_regular_file(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folder_of(const std::string &path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_name(const std::string &path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string beside(const std::string &path, const std::string &name) {
  if (name.empty() || name[0] == '/') return name;
  return folder_of(path) + name;
}

// The new file is written through common/outfile, which the other three programs use too: an
// unnamed file in the target's folder that takes the target's name only when it is complete, so
// an interrupted run leaves neither a half-written target nor a stray file.

namespace {

// The outputs open at once, which are committed together (see io.h).
struct output_set {
  std::mutex lock;
  std::size_t open = 0;  // made and neither committed nor dropped
  std::vector<std::unique_ptr<outfile::output>> closed;  // waiting for the others

  void drop_all() {
    for (auto &o : closed) outfile::abandon(*o);
    closed.clear();
  }

  // The last of the set is done: every target takes its new file, or none (`last` names the
  // file in the message).
  void commit_all(const std::string &last) {
    std::vector<outfile::output *> all;
    for (auto &o : closed) all.push_back(o.get());
    bool replaced = outfile::commit_all(all);
    int err = errno;
    closed.clear();
    if (!replaced) fail(last, 0, "cannot replace: " + std::string(std::strerror(err)));
  }
};

output_set &outputs_open() {
  static output_set s;
  return s;
}

std::string why_refused(const std::string &path, int err) {
  std::string folder = folder_of(outfile::final_target(path));
  std::string what = (folder.empty() ? std::string("the current folder") : "the folder " + folder) +
                     " takes no new files (" + std::strerror(err) + ")";
  if (is_regular_file(path)) return "cannot be replaced: " + what + "; the old file is kept as it was";
  return "cannot be made: " + what;
}

}  // namespace

output_file::output_file(const std::string &path) : path_(path) {
  if (path == "-") {
    to_stdout_ = true;
    f_ = stdout;
    return;
  }
  struct stat st;
  if (::stat(outfile::final_target(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    fail(path, 0, "is a folder, not a file");
  f_ = outfile::open(file_, path);
  if (!f_) {
    int err = errno;
    if (outfile::refused(err)) fail(path, 0, why_refused(path, err));
    fail(path, 0, "cannot write: " + std::string(std::strerror(err)));
  }
  output_set &set = outputs_open();
  std::lock_guard<std::mutex> hold(set.lock);
  ++set.open;
}

output_file::~output_file() {
  if (done_ || to_stdout_) return;
  outfile::abandon(file_);
  // one output of a set given up: the others keep their old files too
  output_set &set = outputs_open();
  std::lock_guard<std::mutex> hold(set.lock);
  --set.open;
  set.drop_all();
}

void output_file::write(std::string_view s) {
  if (s.empty()) return;
  if (buf_.empty() && !to_stdout_) {
    // taken at the first write, so that many outputs open at once (split) hold no room
    buf_.resize(std::size_t(1) << 20);
    std::setvbuf(f_, buf_.data(), _IOFBF, buf_.size());
  }
  if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) fail(path_, 0, "write error: " + sys_error());
}

void output_file::commit() {
  if (to_stdout_) {
    if (std::fflush(f_) != 0) fail("(standard output): write error: " + sys_error());
    done_ = true;
    return;
  }
  if (done_) return;
  // a failed close leaves the output open in the set, and its destructor gives the set up
  if (!outfile::close(file_)) fail(path_, 0, "write error: " + sys_error());
  done_ = true;
  std::vector<char>().swap(buf_);
  output_set &set = outputs_open();
  std::lock_guard<std::mutex> hold(set.lock);
  --set.open;
  set.closed.push_back(std::make_unique<outfile::output>(std::move(file_)));
  file_ = outfile::output{};
  if (set.open == 0) set.commit_all(path_);
}

output_group::output_group() {
  output_set &set = outputs_open();
  std::lock_guard<std::mutex> hold(set.lock);
  ++set.open;
}

output_group::~output_group() {
  if (done_) return;
  output_set &set = outputs_open();
  std::lock_guard<std::mutex> hold(set.lock);
  --set.open;
  set.drop_all();
}

void output_group::commit() {
  if (done_) return;
  done_ = true;
  output_set &set = outputs_open();
  std::lock_guard<std::mutex> hold(set.lock);
  --set.open;
  if (set.open == 0) set.commit_all(set.closed.empty() ? std::string() : set.closed.back()->target);
}

// --- progress and threads ---

static bool progress_shown = false;  // a progress line stands on the terminal

void progress(const std::string &text) {
  if (!::isatty(2)) return;
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  progress_shown = true;
}

void progress_done() {
  if (!progress_shown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progress_shown = false;
}

void for_ranges(std::size_t n, unsigned threads, const std::function<void(std::size_t, std::size_t)> &work,
                std::size_t serial_below) {
  pipeline::for_ranges(n, threads, work, serial_below);
}

unsigned default_threads() { return unsigned(threads::count()); }

}  // namespace gx
