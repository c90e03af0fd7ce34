// Buffered line input, whole-file replacement of outputs, progress and thread defaults.
#include "gentrax/base/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  std::size_t got = std::fread(buf_.data() + len_, 1, buf_.size() - len_, f_);
  if (got == 0) {
    if (std::ferror(f_)) fail(name_, lineno_, "read error: " + sys_error());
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

// The new file is written through common/outfile, which smooth and Tailcut use too: an unnamed
// temporary file in the target's folder that takes the target's name only when it is complete,
// so an interrupted run leaves neither a half-written target nor a stray file.
output_file::output_file(const std::string &path) : path_(path), buf_(1 << 20) {
  if (path == "-") {
    to_stdout_ = true;
    f_ = stdout;
    return;
  }
  struct stat st;
  if (::stat(outfile::final_target(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    fail(path, 0, "is a folder, not a file");
  f_ = outfile::open(file_, path);
  if (!f_) fail(path, 0, "cannot write: " + sys_error());
  std::setvbuf(f_, buf_.data(), _IOFBF, buf_.size());
}

output_file::~output_file() {
  if (!done_ && !to_stdout_) outfile::abandon(file_);
}

void output_file::write(std::string_view s) {
  if (s.empty()) return;
  if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) fail(path_, 0, "write error: " + sys_error());
}

void output_file::commit() {
  if (to_stdout_) {
    if (std::fflush(f_) != 0) fail("(standard output): write error: " + sys_error());
    done_ = true;
    return;
  }
  done_ = true;  // close and commit remove the new file themselves when they fail
  if (!outfile::close(file_)) fail(path_, 0, "write error: " + sys_error());
  if (!outfile::commit(file_)) fail(path_, 0, "cannot replace: " + sys_error());
}

// --- progress and threads ---

void progress(const std::string &text) {
  if (!::isatty(2)) return;
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
}

void progress_done() {
  if (::isatty(2)) std::fputs("\r\033[K", stderr);
}

void for_ranges(std::size_t n, unsigned threads, const std::function<void(std::size_t, std::size_t)> &work,
                std::size_t serial_below) {
  pipeline::for_ranges(n, threads, work, serial_below);
}

unsigned default_threads() { return unsigned(threads::count()); }

}  // namespace gx
