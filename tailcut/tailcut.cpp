// Tailcut: reads the locus order after the "Category +  " line of a log and writes the map file.
#include "tailcut.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

namespace tailcut {

std::FILE *log_in = nullptr;
std::FILE *map_out = nullptr;
outfile::output map_file;
std::string log_name;
bool log_ended = false;

namespace {

namespace fs = std::filesystem;

// glibc ignores the size asked of setvbuf without a buffer, so the buffers are given
constexpr std::size_t stream_buffer = 1 << 16;
char log_buffer[stream_buffer];
char map_buffer[stream_buffer];

}  // namespace

void reset() {
  log_in = nullptr;
  map_out = nullptr;
  map_file = outfile::output{};
  log_name.clear();
  log_ended = false;
}

// --- failures ---

// The map file is given up: an old map stays as it was, a new one is not made.
[[noreturn]] void runtime_error(int error, place where) {
  map_out = nullptr;
  outfile::abandon(map_file);
  runreport::exit_with(error, where);
}

int open_error(int errnum) { return runreport::open_error(errnum); }

namespace {

// The log ended where the steps still need text: say what is missing and stop.
[[noreturn]] void stop_at_end(const char *missing) {
  map_out = nullptr;
  outfile::abandon(map_file);
  close_files();
  std::printf(missing, log_name.c_str());
  std::fflush(nullptr);
  std::exit(1);
}

// The one path by which the map file is written.
void write_map(const char *text, std::size_t length) {
  if (std::fwrite(text, 1, length, map_out) != length)
    runtime_error(err_disk_write, place_write_map);
}

void write_map(const std::string &text) { write_map(text.data(), text.size()); }

std::FILE *open_buffered(const std::string &name, const char *mode, char *buffer) {
  std::FILE *f = std::fopen(name.c_str(), mode);
  if (f) std::setvbuf(f, buffer, _IOFBF, stream_buffer);
  return f;
}

// Closes the map file; one written beside its target is not yet in the target's place.
bool close_map() {
  std::FILE *f = map_out;
  map_out = nullptr;
  return f == map_file.f ? outfile::close(map_file) : std::fclose(f) == 0;
}

std::string folder_of(const std::string &name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

bool same_caseless(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

}  // namespace

// A file beside name whose name equals it without regard to case; the first in byte order
// when there are several, empty when there is none.
std::string find_caseless(const std::string &name) {
  std::string folder = folder_of(name), leaf = name.substr(folder.size()), found;
  std::error_code ec, kind;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (!same_caseless(entry, leaf) || it->is_directory(kind)) continue;
    if (found.empty() || entry < found) found = entry;
  }
  return found.empty() ? found : folder + found;
}

// --- files ---

void open_log(const std::string &base) {
  log_name = base + log_extension;
  std::error_code ec;
  // a log that is a folder opens, and its first read fails: a read error (100), as smooth gives
  // for an input that is a folder
  log_in = open_buffered(log_name, "rb", log_buffer);
  if (log_in) return;
  int errnum = errno;
  if (errnum == ENOENT) {
    std::string other = find_caseless(log_name);
    if (other.empty()) {
      std::string folder = folder_of(log_name);
      bool folder_there = folder.empty() || fs::is_directory(folder, ec);
      runtime_error(folder_there ? err_file_not_found : err_path_not_found, place_open_log);
    }
    log_name = other;
    log_in = open_buffered(log_name, "rb", log_buffer);
    if (log_in) return;
    errnum = errno;
  }
  runtime_error(open_error(errnum), place_open_log);
}

void create_map(const std::string &base) {
  map_out = outfile::open(map_file, base + map_extension);
  if (map_out) {
    std::setvbuf(map_out, map_buffer, _IOFBF, stream_buffer);
    return;
  }
  // the name itself is being created, so a missing part can only be the folder
  runtime_error(errno == ENOENT ? err_path_not_found : open_error(errno), place_create_map);
}

void close_files() {
  if (log_in && std::fclose(log_in) != 0) {
    log_in = nullptr;
    runtime_error(err_disk_read, place_close_log);
  }
  log_in = nullptr;
  if (map_out && !close_map()) runtime_error(err_disk_write, place_close_map);
  if (!outfile::commit(map_file)) runtime_error(err_disk_write, place_close_map);
}

// --- reading primitives ---

namespace {

// The next character of the log, or -1 at its end; a Ctrl-Z is the end as well.
int next_char() {
  if (log_ended) return -1;
  int c = std::getc(log_in);
  if (c == EOF && std::ferror(log_in)) runtime_error(err_disk_read, place_read_log);
  if (c == EOF || c == ctrl_z) {
    log_ended = true;
    return -1;
  }
  return c;
}

// A character the steps need; the end of the log stops the run, naming what is missing.
int need_char(const char *missing) {
  int c = next_char();
  if (c < 0) stop_at_end(missing);
  return c;
}

// The beginning of the line, up to 12 characters, leaving its carriage return unread.
std::string read_prefix() {
  std::string prefix;
  while (prefix.size() < prefix_length) {
    int c = next_char();
    if (c < 0) break;
    if (c == '\r') {
      std::ungetc(c, log_in);
      break;
    }
    prefix += char(c);
  }
  return prefix;
}

void skip_line(const char *missing) {
  while (need_char(missing) != '\r') {
  }
  int c = next_char();
  if (c >= 0 && c != '\n') std::ungetc(c, log_in);
}

// Reads up to and including a blank; always reads at least one character, across line ends.
void scan_to_blank(bool copy) {
  int c;
  do {
    c = need_char(msg_no_blank);
    if (copy) {
      char ch = char(c);
      write_map(&ch, 1);
    }
  } while (c != ' ');
}

// The part of a data line after its first character: the copied field and its position.
void data_line_rest(const char *position) {
  scan_to_blank(false);
  need_char(msg_no_blank);
  scan_to_blank(true);
  skip_line(msg_no_end_line);
  write_map(std::string(position) + file_line_end);
}

void find_start_line() {
  std::string prefix;
  while (prefix != start_prefix) {
    prefix = read_prefix();
    skip_line(prefix == start_prefix ? msg_no_end_line : msg_no_start);
  }
}

}  // namespace

void cut_log(const std::string &base) {
  find_start_line();
  skip_line(msg_no_end_line);
  write_map(group_keyword + base + file_line_end);
  need_char(msg_no_end_line);
  data_line_rest(first_position);
  // each later data line drops its first character here, before the usual one
  while (need_char(msg_no_end_line) != '\r') {
    need_char(msg_no_blank);
    data_line_rest(later_position);
  }
}

int run(int argc, char **argv) {
  if (argc != 2) {
    std::fputs(msg_syntax, stdout);
    return 1;
  }
  std::string base = argv[1];
  open_log(base);
  create_map(base);
  cut_log(base);
  close_files();
  return 0;
}

int main_run(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    runtime_error(err_heap_overflow, place_out_of_memory);
  }
}

}  // namespace tailcut

#ifndef TAILCUT_NO_MAIN
int main(int argc, char **argv) { return tailcut::main_run(argc, argv); }
#endif
