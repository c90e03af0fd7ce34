// Text and file routines of gxdma: fatal exits, comment skipping, trimming, keyboard lines,
// the date text and case-insensitive comparison.
#include "mg/mg.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "gxdma/dma_glob.h"
#include "mg/mgcoding.h"

namespace gx {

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

void stop() {
  std::fflush(stdout);
  std::exit(1);
}

void flush_stdout() { std::fflush(stdout); }

bool file_exists(const std::string &name) {
  // a folder opens for reading here, but nothing can be read from it: it is no file
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  std::FILE *f = std::fopen(name.c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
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
  std::size_t keep = inbuf.len > 0 ? 1 : 0;
  if (keep) inbuf.data[0] = inbuf.data[inbuf.len - 1];
  std::size_t n = std::fread(inbuf.data + keep, 1, sizeof inbuf.data - keep, in);
  inbuf.pos = keep;
  inbuf.len = keep + n;
  if (n == 0) return EOF;
  return inbuf.data[inbuf.pos++];
}

bool pushback_in(int c) {
  if (c == EOF) return true;
  if (inbuf.owner != in || inbuf.pos == 0) return false;
  inbuf.data[--inbuf.pos] = (unsigned char)c;
  return true;
}

void ungetc_in(int c) { pushback_in(c); }

bool read_line_in(char *line, std::size_t size) {
  std::size_t n = 0;
  int c = EOF;
  while (n + 1 < size && (c = getc_in()) != EOF) {
    line[n++] = char(c);
    if (c == '\n') break;
  }
  line[n] = 0;
  return n > 0;
}

void forget_in() {
  inbuf.owner = in;
  inbuf.pos = inbuf.len = 0;
}

void rewind_in() {
  std::rewind(in);
  inbuf.owner = in;
  inbuf.pos = inbuf.len = 0;
}

int read_genotype1_run(int8_t *codes, int max) {
  int done = 0;
  while (done < max) {
    if (inbuf.pos >= inbuf.len || inbuf.owner != in) {
      int c = refill_in();
      if (c == EOF) break;
      --inbuf.pos;  // the byte stays in the buffer
    }
    // local copies: the stores below could otherwise alias the buffer's position
    const unsigned char *p = inbuf.data + inbuf.pos, *end = inbuf.data + inbuf.len;
    for (; done < max && p < end; ++p) {
      int code = genotype1_codes.code[*p];
      if (code >= 0)
        codes[done++] = int8_t(code);
      else if (!is_white(*p))  // white space may stand between any two genotypes
        break;
    }
    inbuf.pos = std::size_t(p - inbuf.data);
    if (p < end || done == max) break;
  }
  return done;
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
  for (; c >= '0' && c <= '9'; c = getc_in())
    if (v < (1LL << 40)) v = v * 10 + (c - '0');
  ungetc_in(c);
  value = saturate(neg ? -v : v);
  return true;
}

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
