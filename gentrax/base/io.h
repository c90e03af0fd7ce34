// Files of gentrax: input by name or "-" for standard input, outputs replaced whole (written
// unnamed beside the target, which takes the new file only when it and the outputs open with it
// are complete; see common/outfile.h), progress lines.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/outfile.h"

namespace gx {

// Where the bytes of a line_reader come from when they are not a plain file (a decompressor).
struct byte_source {
  virtual ~byte_source() = default;
  // Up to n bytes into buf, 0 at the end, -1 on a fault that fault() then describes.
  virtual long read(char *buf, std::size_t n) = 0;
  virtual std::string fault() const = 0;
};

// A text input read line by line through a large buffer. "-" is standard input.
class line_reader {
 public:
  explicit line_reader(const std::string &path);
  // The bytes of `path` ("-": standard input) as the source gives them.
  line_reader(const std::string &path, std::unique_ptr<byte_source> source);
  ~line_reader();
  line_reader(const line_reader &) = delete;
  line_reader &operator=(const line_reader &) = delete;
  // The next line without its line end (a CR before the LF is dropped too); false at the end.
  bool next(std::string &line);
  long line_number() const { return lineno_; }
  const std::string &name() const { return name_; }  // as given, for messages
  // Appends up to `want` bytes of what follows the last line read, as they stand (line numbers
  // are then the caller's business); 0 at the end.
  std::size_t read_raw(std::string &out, std::size_t want);

 private:
  bool fill();
  std::string name_;
  std::FILE *f_ = nullptr;
  bool own_ = false;
  std::unique_ptr<byte_source> source_;
  std::vector<char> buf_;
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  long lineno_ = 0;
};

// An output file that replaces its target only when commit() succeeds; "-" writes to standard
// output. The rule of common/outfile.h holds: a target that exists and is no regular file (a
// device, a pipe) is written in place; a symbolic link to a regular file keeps the link and the
// file it points to is replaced; the permissions (and owner, where allowed) of a replaced file are
// kept; a folder that takes no new files is refused at once, the old file kept. Without commit()
// (an error, an exception) the new file is removed and the target stays as it was.
// Outputs open at the same time are committed together: the commit() of one while others are
// still open only closes it, and the commit() of the last gives every target its new file at
// once; when any of them fails or is dropped, every target of the set stays as it was. So
// `clean -o OUT --removed R --scores S` or an import's files are replaced all or none.
class output_file {
 public:
  explicit output_file(const std::string &path);
  ~output_file();
  output_file(const output_file &) = delete;
  output_file &operator=(const output_file &) = delete;
  void write(std::string_view s);
  void write(char c) { write(std::string_view(&c, 1)); }
  void commit();
  const std::string &name() const { return path_; }

 private:
  std::string path_;
  outfile::output file_;  // the new file beside the target (see common/outfile.h)
  std::FILE *f_ = nullptr;
  std::vector<char> buf_;
  bool to_stdout_ = false, done_ = false;
};

// Holds the outputs made while it lives in one set with those open around it: their commit()
// waits for the commit() of the group, which replaces every target at once; a group dropped
// without commit() leaves every target of the set as it was. For outputs written one after the
// other that must be replaced together (the parts of a split).
class output_group {
 public:
  output_group();
  ~output_group();
  output_group(const output_group &) = delete;
  output_group &operator=(const output_group &) = delete;
  void commit();

 private:
  bool done_ = false;
};

// Does the path name an existing regular file (after links)?
bool is_regular_file(const std::string &path);
// The folder part of a path ("" for a bare name), and a name resolved against it.
std::string folder_of(const std::string &path);
std::string base_name(const std::string &path);  // "x/cross.loc" -> "cross.loc"
std::string beside(const std::string &path, const std::string &name);

// Progress on standard error, only when it is a terminal; progress_done clears the line, if
// one is shown, before a summary or a message is written.
void progress(const std::string &text);
void progress_done();

// Clears the progress line when a command ends, also by an exception (before its message).
struct progress_scope {
  progress_scope() = default;
  progress_scope(const progress_scope &) = delete;
  progress_scope &operator=(const progress_scope &) = delete;
  ~progress_scope() { progress_done(); }
};

// Threads to use: GENTRAX_THREADS when set to a positive number, else the CPUs this process may
// run on (common/threads.h).
unsigned default_threads();

// Runs work(from, to) over [0, n) cut into one contiguous range per thread, and waits for all;
// on this thread alone when `threads` is 1 or n is below `serial_below`. What work throws, or a
// thread that cannot start, is thrown here once every thread is joined (common/pipeline.h).
void for_ranges(std::size_t n, unsigned threads, const std::function<void(std::size_t, std::size_t)> &work,
                std::size_t serial_below = 2);

}  // namespace gx
