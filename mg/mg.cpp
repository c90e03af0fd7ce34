// Text and file routines of gxdma: fatal exits, comment skipping, trimming, keyboard lines,
// the date text and case-insensitive comparison.
#include "mg/mg.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/outfile.h"
#include "common/threads.h"

namespace gx {

std::string out_file;
std::FILE *in = nullptr;
std::FILE *out = nullptr;
std::string buf;

void msg(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stdout, fmt, ap);
  va_end(ap);
}

void fatal(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stdout, fmt, ap);
  va_end(ap);
  stop();
}

void fatal_line(const char *text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  stop();
}

// Every fatal exit ends here, including the end-of-file and write errors. drop_out() runs first so
// that an unfinished output file is abandoned before exit.
void stop() {
  drop_out();
  std::fflush(stdout);
  std::exit(1);
}

void flush_stdout() { std::fflush(stdout); }

bool file_exists(const std::string &name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An exact match wins without reading the folder. Otherwise "data/Map.txt" is split into "data/"
// and "Map.txt", and the folder's entries are compared without regard to case.
std::string find_input(const std::string &name) {
  if (name.empty()) return std::string();
  if (file_exists(name)) return name;
  std::size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::string leaf = name.substr(folder.size());
  if (leaf.empty()) return std::string();
  DIR *d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return std::string();
  std::string best;
  while (dirent *e = readdir(d)) {
    if (stricmp(e->d_name, leaf.c_str()) != 0) continue;
    // readdir gives no fixed order, so the smallest name by strcmp is kept: of "map.txt" and
    // "MAP.TXT" the second wins, as 'M' (77) is below 'm' (109). The file test comes last, so it
    // runs only for a name that would win.
    if ((best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) && file_exists(folder + e->d_name))
      best = e->d_name;
  }
  closedir(d);
  return best.empty() ? best : folder + best;
}

bool output_exists(const std::string &name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool output_is_folder(const std::string &name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string cut(const std::string &s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// gxdma never uses more than this many threads
constexpr int most_threads = 256;

int thread_count() { return threads::count(most_threads); }

int threads_for(uint64_t genotypes, int most) {
  // A number from the environment is returned at once, so neither `most` nor the amount of work
  // limits it.
  if (int n = threads::from_environment(most_threads)) return n;
  // For example, 40,000,000 >> 21 is 19, so at most 19 threads; below 2,097,152 genotypes the
  // result is 0, which the last line raises to 1.
  uint64_t useful = genotypes >> 21;  // a thread for every two million genotypes
  int n = thread_count();
  if (uint64_t(n) > useful) n = int(useful);
  if (n > most) n = most;
  return n < 1 ? 1 : n;
}

void eof_exit(const std::string &where) { fatal("unexpected end of file %s\n", where.c_str()); }

void write_error_exit(const std::string &name) { fatal("error writing to file  %s\n", name.c_str()); }

in_buffer inbuf;

int refill_in() {
  if (inbuf.owner != in) {
    inbuf.owner = in;
    inbuf.pos = inbuf.len = 0;
  }
  if (!in) return EOF;
  if (inbuf.pos < inbuf.len) return inbuf.data[inbuf.pos++];
  // The last byte already handed out moves to index 0 and reading resumes at index 1, so
  // pushback_in still has room right after a refill. At the end of the file pos and len both stay
  // at `keep`, so the last byte can still be put back.
  std::size_t keep = inbuf.len > 0 ? 1 : 0;
  if (keep) inbuf.data[0] = inbuf.data[inbuf.len - 1];
  std::size_t n = std::fread(inbuf.data + keep, 1, sizeof inbuf.data - keep, in);
  inbuf.pos = keep;
  inbuf.len = keep + n;
  if (n == 0) return EOF;
  return inbuf.data[inbuf.pos++];
}

// Putting back EOF counts as done and changes nothing. Otherwise it fails if the buffer belongs to
// another stream or nothing precedes the read position.
bool pushback_in(int c) {
  if (c == EOF) return true;
  if (inbuf.owner != in || inbuf.pos == 0) return false;
  inbuf.data[--inbuf.pos] = (unsigned char)c;
  return true;
}

void ungetc_in(int c) { pushback_in(c); }

// At most size - 1 bytes are stored, line feed included, and a NUL follows. The rest of a longer
// line stays for the next call; false means that no byte was read.
bool read_line_in(char *line, std::size_t size) {
  std::size_t n = 0;
  while (n + 1 < size) {  // the buffer's bytes up to the line feed at a time
    if (inbuf.pos >= inbuf.len || inbuf.owner != in) {
      if (refill_in() == EOF) break;
      // refill_in() has consumed the first byte of the block; stepping back lets the search and
      // the copy below include it.
      --inbuf.pos;  // the byte stays in the buffer
    }
    const unsigned char *p = inbuf.data + inbuf.pos;
    std::size_t room = std::min(inbuf.len - inbuf.pos, size - 1 - n);
    const void *eol = std::memchr(p, '\n', room);
    std::size_t take = eol ? std::size_t(static_cast<const unsigned char *>(eol) - p) + 1 : room;
    std::memcpy(line + n, p, take);
    n += take;
    inbuf.pos += take;
    if (eol) break;
  }
  line[n] = 0;
  return n > 0;
}

void forget_in() {
  inbuf.owner = in;
  inbuf.pos = inbuf.len = 0;
}

// Moving the stream alone is not enough: bytes still buffered from the old position would be
// served first.
void rewind_in() {
  std::rewind(in);
  inbuf.owner = in;
  inbuf.pos = inbuf.len = 0;
}

void open_in(const char *who, const std::string &name) {
  if (in) fatal("FILE \"*in\" already opened in %s()\n", who);
  if (name.empty()) fatal_line("no name for data file");
  in = std::fopen(name.c_str(), "r");
  if (!in) fatal("error opening  %s\n", name.c_str());
  forget_in();
}

void close_in() {
  if (in) std::fclose(in);
  in = nullptr;
  // This must follow the change of `in`, since it records the current stream as owner. Without it,
  // a later stream that got the same address could be served old bytes.
  forget_in();
}

// ---------------------------------------------------------------- the output file

// The output is common/outfile's, the rule of all four programs; this is its adaptor to the one
// stream `out` of gxdma and its messages.
namespace {

outfile::output out_file_state;  // the new file on its way to the target
// It has to outlive the open stream, so close_out() releases it only after the file is closed.
std::vector<char> out_buffer;    // stdio's buffer of `out`

}  // namespace

void open_out(const std::string &name) {
  if (out) fatal_line("FILE \"*out\" already opened in open_out()");
  out = outfile::open(out_file_state, name);
  if (!out) fatal("error opening %s\n", name.c_str());
  out_buffer.resize(std::size_t(1) << 16);  // the records bypass it (out_write)
  std::setvbuf(out, out_buffer.data(), _IOFBF, out_buffer.size());
}

bool output_can_be_made(const std::string &name) {
  struct stat st;
  if (stat(outfile::final_target(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return !S_ISDIR(st.st_mode);  // a device or a pipe is opened only for the output itself
  outfile::output probe;
  std::FILE *f = outfile::open(probe, name);
  outfile::abandon(probe);  // an unnamed new file leaves no trace, a named one is removed
  return f != nullptr;
}

void out_put(const char *s, std::size_t n) {
  if (n > 0 && std::fwrite(s, 1, n, out) != n) write_error_exit(out_file);
}

bool out_write(const char *s, std::size_t n) {
  // What stdio still holds must reach the file first, or this block would land ahead of earlier
  // output.
  if (std::fflush(out) != 0) return false;
  const int fd = fileno(out);
  while (n > 0) {
    ssize_t w = write(fd, s, n);
    // An interrupted call is repeated; a partial write advances `s` and the loop sends the
    // remainder.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    s += w;
    n -= std::size_t(w);
  }
  return true;
}

void out_printf(const char *fmt, ...) {
  char text[buf_size];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  if (n < 0) write_error_exit(out_file);
  if (std::size_t(n) < sizeof text) {
    out_put(text, std::size_t(n));
    return;
  }
  // Reached from 1000 characters on, since `text` holds 999 and the NUL. The argument list was
  // used up by the first pass, so it is started again.
  std::vector<char> big(std::size_t(n) + 1);
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  out_put(big.data(), std::size_t(n));
}

void close_out() {
  out = nullptr;
  bool done = outfile::close(out_file_state) && outfile::commit(out_file_state);
  if (!done) write_error_exit(out_file);  // the new file is gone, the old one kept
  std::vector<char>().swap(out_buffer);
}

void drop_out() {
  out = nullptr;
  outfile::abandon(out_file_state);
}

int skip_eol() {
  int c;
  do c = getc_in();
  while (c != '\n' && c != EOF);
  return c;
}

int skip_comment(const std::string &where) {
  for (;;) {
    int c = getc_in();
    if (c == EOF) eof_exit(where);
    if (is_white(c)) continue;
    if (c == ';') {
      skip_eol();
      continue;
    }
    // The character goes back so that the caller's next read sees it, although it is also
    // returned.
    if (!pushback_in(c)) fatal_line("unknown error in skip_comment()");
    return c;
  }
}

void rmvtrailingspaces(std::string &s) {
  size_t n = s.size();
  while (n > 0 && is_white((unsigned char)s[n - 1])) --n;
  s.resize(n);
}

void rmvleadingspaces(std::string &s) {
  size_t i = 0;
  while (i < s.size() && is_white((unsigned char)s[i])) ++i;
  if (i > 0) s.erase(0, i);
}

void rmvtrailingspaces(char *s) {
  size_t n = std::strlen(s);
  while (n > 0 && is_white((unsigned char)s[n - 1])) --n;
  s[n] = 0;
}

void rmvleadingspaces(char *s) {
  size_t i = 0;
  while (s[i] && is_white((unsigned char)s[i])) ++i;
  if (i > 0) std::memmove(s, s + i, std::strlen(s + i) + 1);
}

std::string &getbuf() {
  // Shows a prompt that has no line feed before the program waits for input. At the end of input
  // the answer is an empty `buf`.
  std::fflush(stdout);
  char line[buf_size];
  buf.clear();
  if (std::fgets(line, sizeof line, stdin)) buf = line;
  rmvtrailingspaces(buf);
  rmvleadingspaces(buf);
  return buf;
}

const char *timestr_at(std::time_t t) {
  static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The text is static, so the next call overwrites it; copy it to keep it.
  static char text[28];
  std::tm tm{};
  localtime_r(&t, &tm);
  std::snprintf(text, sizeof text, "%s, %d %s %d, %02d:%02d", weekdays[tm.tm_wday % 7], tm.tm_mday,
                months[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  return text;
}

const char *timestr() { return timestr_at(std::time(nullptr)); }

char *strlwr(char *s) {
  for (char *p = s; *p; ++p) *p = fold(*p);
  return s;
}

void strlwr(std::string &s) {
  for (char &c : s) c = fold(c);
}

int stricmp(const char *a, const char *b) {
  for (;; ++a, ++b) {
    // Bytes compare as signed, so those from 128 up sort before ASCII, and as only A-Z is folded
    // they must match exactly.
    signed char ca = (signed char)fold(*a), cb = (signed char)fold(*b);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

int strnicmp(const char *a, const char *b, std::size_t n) {
  for (; n > 0; --n, ++a, ++b) {
    signed char ca = (signed char)fold(*a), cb = (signed char)fold(*b);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

// A word longer than `max` is delivered in pieces: with max 2, "ABCD" gives "AB", then "CD". `max`
// must be at least 1, because the size is tested after a character is added.
bool read_word(std::string &word, std::size_t max) {
  word.clear();
  int c;
  do c = getc_in();
  while (c != EOF && is_white(c));
  while (c != EOF && !is_white(c)) {
    word += char(c);
    if (word.size() == max) return true;
    c = getc_in();
  }
  ungetc_in(c);
  return !word.empty();
}

// Accumulates digits, saturating at the limits of a 32-bit integer.
static int saturate(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// On false `value` is unchanged, and a sign already read stays consumed.
bool read_int(int &value) {
  int c = getc_in();
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = getc_in();
  }
  if (c < '0' || c > '9') {
    ungetc_in(c);
    return false;
  }
  long long v = 0;
  // Digits past 2^40 are consumed but not added, so `v` cannot overflow: 99999999999999 stops at
  // 9999999999999, which saturate() turns into 2147483647.
  for (; c >= '0' && c <= '9'; c = getc_in())
    if (v < (1LL << 40)) v = v * 10 + (c - '0');
  ungetc_in(c);
  value = saturate(neg ? -v : v);
  return true;
}

// Leading white space is not skipped: "12abc" gives 12, while " 12" returns false and leaves
// `value` alone.
bool parse_int(const char *s, int &value) {
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  if (*s < '0' || *s > '9') return false;
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s)
    if (v < (1LL << 40)) v = v * 10 + (*s - '0');
  value = saturate(neg ? -v : v);
  return true;
}

}  // namespace gx
