// The smoothing tool: judges every genotype against its 15 neighbours on each side and removes outliers.
#include "smooth.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/stat.h>

#include "common/pipeline.h"
#include "common/threads.h"

namespace smooth {

in_file input;
out_file clean_out, log_out, score_out;
locus_window window;
std::vector<double> scores;
std::int64_t removal_count = 0;
std::int64_t nloc = 0, nind = 0;
double threshold = 0;

namespace {

constexpr size_t io_buffer_size = size_t(1) << 20;
constexpr int ctrl_z = 26;
constexpr char usage_text[] =
    "syntax: SMOOTH filename threshold (default extension: \".loc\")\n"
    "Threshold is value between (advisably) 0.50 and 0.99\n";

bool console_mid_line = false;  // dots written since the last line end

// A failure met on a thread of the pipeline: carried to the thread that started it, which ends
// the others before it reports.
struct run_failure {
  int number;
  place where;
};
thread_local bool on_pipeline = false;
std::vector<double> sum_a, sum_s;  // the two sums of every point of the centre slot
std::string line;                  // the output line being built
std::string header_text;           // the header lines read before the files are created

}  // namespace

// --- run-time error report ---

namespace {

[[noreturn]] void fail(int number, place where) {
  if (on_pipeline) throw run_failure{number, where};
  runtime_error(number, where);
}

}  // namespace

[[noreturn]] void runtime_error(int number, place where) {
  if (console_mid_line) std::fputs("\n", stdout);
  for (out_file *o : {&clean_out, &score_out}) {
    o->f = nullptr;
    outfile::abandon(o->file);
  }
  // the log keeps all that was appended before the failure; it is closed here, while its
  // buffer still exists
  if (log_out.f) std::fclose(log_out.f);
  log_out.f = nullptr;
  runreport::exit_with(number, where);
}

int open_error_number(int err, const std::string &name) { return runreport::open_error(err, name); }

// --- files ---

namespace {

bool ieq(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

bool refill() {
  if (input.ended) return false;
  size_t n = std::fread(input.buf.data(), 1, input.buf.size(), input.f);
  if (n < input.buf.size() && std::ferror(input.f)) fail(err_disk_read, place_read_input);
  if (n == 0) input.ended = true;
  // Ctrl-Z ends the input: nothing after it is ever read
  if (auto *z = static_cast<unsigned char *>(std::memchr(input.buf.data(), ctrl_z, n))) {
    n = size_t(z - input.buf.data());
    input.ended = true;
  }
  input.pos = 0;
  input.len = n;
  return n > 0;
}

inline int peek_char() {
  if (input.pos == input.len && !refill()) return -1;
  return input.buf[input.pos];
}

inline int next_char() {
  int c = peek_char();
  if (c >= 0) ++input.pos;
  return c;
}

inline bool at_line_end(int c) { return c < 0 || c == '\r' || c == '\n'; }

// The first line end in the buffer from the current position on, or the buffer's end.
inline size_t line_end_in_buffer() {
  const unsigned char *b = input.buf.data();
  size_t i = input.pos;
  while (i < input.len && b[i] != '\r' && b[i] != '\n') ++i;
  return i;
}

// Readln: through the next LF, or a CR with the LF that follows it.
void skip_rest_of_line() {
  input.pos = line_end_in_buffer();
  for (;;) {
    int c = next_char();
    if (c < 0 || c == '\n') return;
    if (c == '\r') {
      if (peek_char() == '\n') next_char();
      return;
    }
  }
}

// The line end inside a record, skipped by position: two characters, unless the first is a
// lone LF (a file written with the line ends of this platform).
void skip_line_end() {
  if (next_char() != '\n') next_char();
}

void skip_chars(int n) {
  for (int i = 0; i < n; ++i) next_char();
}

// At most width characters of the current line, the line end left unread.
void read_text(std::string &s, int width) {
  s.clear();
  size_t end = std::min(line_end_in_buffer(), input.pos + size_t(std::max(width, 0)));
  s.append(reinterpret_cast<const char *>(input.buf.data()) + input.pos, end - input.pos);
  input.pos = end;
  while (int(s.size()) < width) {
    int c = peek_char();
    if (at_line_end(c)) break;
    s += char(c);
    ++input.pos;
  }
}

}  // namespace

std::string resolve_name(const std::string &name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(name, ec)) return name;
  auto slash = name.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string leaf = name.substr(prefix.size());
  std::string best;
  fs::directory_iterator it(prefix.empty() ? "." : prefix, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string found = it->path().filename().string();
    if (ieq(found, leaf) && (best.empty() || found < best)) best = found;
  }
  return best.empty() ? name : prefix + best;
}

void open_input(const std::string &name) {
  std::string actual = resolve_name(name);
  input.f = std::fopen(actual.c_str(), "rb");
  if (!input.f) runtime_error(open_error_number(errno, actual), place_open_input);
  struct stat st;
  input.size = fstat(fileno(input.f), &st) == 0 && S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : -1;
  input.buf.resize(io_buffer_size);
  input.pos = input.len = 0;
  input.ended = false;
}

// glibc takes the size asked of setvbuf only together with a buffer of that size
void give_buffer(out_file &o) {
  o.buffer.resize(io_buffer_size);
  std::setvbuf(o.f, o.buffer.data(), _IOFBF, o.buffer.size());
}

void create_output(out_file &o, const std::string &name, place open_at, place write_at, place close_at) {
  o.f = outfile::open(o.file, name);
  if (!o.f) runtime_error(open_error_number(errno, name), open_at);
  give_buffer(o);
  o.write_place = write_at;
  o.close_place = close_at;
}

// The removal log is appended to and must exist already.
void open_log(const std::string &name) {
  std::string actual = resolve_name(name);
  std::error_code ec;
  if (!std::filesystem::exists(actual, ec))
    runtime_error(open_error_number(ENOENT, actual), place_open_log);
  log_out.f = std::fopen(actual.c_str(), "ab");
  if (!log_out.f) runtime_error(open_error_number(errno, actual), place_open_log);
  give_buffer(log_out);
  log_out.write_place = place_write_log;
  log_out.close_place = place_close_log;
}

void put(out_file &o, const char *s, size_t n) {
  if (std::fwrite(s, 1, n, o.f) != n) fail(err_disk_write, o.write_place);
}

void put_line(out_file &o, const std::string &s) {
  put(o, s.data(), s.size());
  put(o, "\r\n", 2);
}

void close_output(out_file &o) {
  if (!o.f) return;
  std::FILE *f = o.f;
  o.f = nullptr;
  bool closed = f == o.file.f ? outfile::close(o.file) : std::fclose(f) == 0;
  if (!closed) runtime_error(err_disk_write, o.close_place);
}

void commit_output(out_file &o) {
  if (!outfile::commit(o.file)) runtime_error(err_disk_write, o.close_place);
}

void close_input() {
  if (!input.f) return;
  std::FILE *f = input.f;
  input.f = nullptr;
  if (std::fclose(f) != 0) runtime_error(err_disk_read, place_close_input);
}

// --- reading the input ---

bool input_ended() { return peek_char() < 0; }

std::string read_line_text(int width) {
  std::string s;
  read_text(s, width);
  skip_rest_of_line();
  return s;
}

// White space and line ends are skipped; the number runs to the next blank, control
// character or end of input and must be a decimal integer of 32 bits.
int read_integer(place where) {
  int c = peek_char();
  while (c >= 0 && c <= ' ') {
    ++input.pos;
    c = peek_char();
  }
  bool negative = false, valid = true;
  int digits = 0;
  std::int64_t value = 0;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++input.pos;
    c = peek_char();
  }
  for (; c > ' '; ++input.pos, c = peek_char()) {
    if (c < '0' || c > '9') {
      valid = false;
    } else if (valid) {
      value = value * 10 + (c - '0');
      if (value > std::int64_t(INT32_MAX) + 1) valid = false;
      ++digits;
    }
  }
  skip_rest_of_line();
  if (negative) value = -value;
  if (!valid || digits == 0 || value > INT32_MAX || value < INT32_MIN) runtime_error(err_numeric_format, where);
  return int(value);
}

namespace {

void keep_header_line(const std::string &s) {
  header_text += s;
  header_text += "\r\n";
}

// A label of six characters, then the number; the label, a blank and the number are copied.
// The counts are 32-bit: files of any number of loci and individuals that fit in memory work.
std::int64_t read_count(place where) {
  std::string label;
  read_text(label, scan_label_width);
  int n = read_integer(where);
  keep_header_line(label + " " + std::to_string(n));
  return n;
}

void scan_header() {
  std::string s;
  while (!input_ended()) {
    read_text(s, scan_line_width);
    skip_rest_of_line();
    put_line(clean_out, s);
    if (s.compare(0, scan_label_width, "; link") == 0) return;
  }
}

}  // namespace

void read_counts() {
  header_text.clear();
  for (int i = 0; i < variant.leading_lines; ++i) skip_rest_of_line();
  for (int i = 0; i < 2; ++i) keep_header_line(read_line_text(variant.name_width));
  nloc = read_count(place_read_nloc);
  nind = read_count(place_read_nind);
  for (int i = 0; i < variant.trailing_lines; ++i) skip_rest_of_line();
}

// Every record holds at least one byte per individual, so a file of n bytes cannot hold more
// than n genotypes, nor more than n loci or individuals: a header that claims more lies, and
// would have the run write and allocate without end. A device or pipe has no size to judge by.
void check_counts() {
  if (input.size < 0) return;
  std::int64_t loci = std::max<std::int64_t>(nloc, 0), individuals = std::max<std::int64_t>(nind, 0);
  if (loci > input.size || individuals > input.size || loci * individuals > input.size)
    runtime_error(err_range_check, place_check_counts);
}

void copy_header() {
  put(clean_out, header_text.data(), header_text.size());
  put_line(clean_out, "");
  if (variant.scans_header) scan_header();
}

namespace {

// The genotype lines of a record straight from the buffer, when all of them are in it: the
// steps below without a test for the end at every character.
bool read_genotypes_in_buffer(char *geno, int n) {
  size_t most = 2 + size_t(n) + size_t(n) / 5 + 3 * (size_t(n) / 50) + 2;
  if (input.len - input.pos < most) return false;
  const unsigned char *p = input.buf.data() + input.pos + 2;
  int j = 0;
  for (; n - j >= 5; p += 5, j += 5) {
    std::memcpy(geno + j, p, 5);
    if (j + 5 == n) break;
    if ((j + 5) % 50 == 0)
      p += (p[5] == '\n' ? 1 : 2) + 2;
    else
      p += 1;
  }
  if (j + 5 == n) {
    p += 5;
  } else {
    for (; j < n; ++j) geno[j] = char(*p++);
  }
  p += *p == '\n' ? 1 : 2;
  input.pos = size_t(p - input.buf.data());
  return true;
}

// Name line, two blanks of indentation, genotypes in groups of five and lines of fifty.
void read_multi_line_record(std::string &name, char *geno) {
  read_text(name, variant.name_width);
  skip_rest_of_line();
  if (read_genotypes_in_buffer(geno, window.nind)) return;
  skip_chars(2);
  for (int j = 1; j <= window.nind; ++j) {
    int c = next_char();
    geno[j - 1] = c < 0 ? variant.missing_char : char(c);
    if (j == window.nind) break;
    if (j % 50 == 0) {
      skip_line_end();
      skip_chars(2);
    } else if (j % 5 == 0) {
      skip_chars(1);
    }
  }
  skip_line_end();
}

// Name field, then the genotypes in consecutive columns; a short line leaves the rest missing.
void read_one_line_record(std::string &name, char *geno) {
  read_text(name, variant.name_width);
  for (int j = 0; j < window.nind; ++j) {
    int c = peek_char();
    if (at_line_end(c)) {
      geno[j] = variant.missing_char;
    } else {
      geno[j] = char(c);
      ++input.pos;
    }
  }
  skip_rest_of_line();
}

}  // namespace

void read_locus_record(int k) {
  if (variant.one_line_records)
    read_one_line_record(slot_name(k), slot_chars(k));
  else
    read_multi_line_record(slot_name(k), slot_chars(k));
}

bool read_threshold(const char *text, double &value) {
  const char *start = text;
  while (*start == ' ') ++start;
  auto digits = [](const char *&p) {
    const char *from = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p > from;
  };
  const char *p = start;
  if (*p == '+' || *p == '-') ++p;
  if (!digits(p)) return false;
  if (*p == '.' && (++p, !digits(p))) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!digits(p)) return false;
  }
  if (*p != '\0') return false;
  value = std::strtod(start, nullptr);
  return true;
}

// --- the locus window ---

// Whether `bytes` can be had at all. The window of a header that claims millions of
// individuals is refused here, with the report, even by allocators that abort instead of
// throwing when memory runs out (as the sanitizers' do).
static bool can_allocate(double bytes) {
  if (bytes > double(SIZE_MAX) / 2) return false;
  void *probe = ::operator new(size_t(bytes), std::nothrow);
  ::operator delete(probe);
  return probe != nullptr;
}

void start_window(int individuals) {
  double n = individuals > 0 ? double(individuals) : 0.0;
  if (!can_allocate(n * window_slots * (1 + sizeof(double)) + n * 3 * sizeof(double)))
    runtime_error(err_heap_overflow, place_allocate_window);
  try {
    window.nind = individuals;
    window.base = 0;
    for (auto &n : window.name) n.clear();
    window.chars.assign(size_t(window_slots) * individuals, variant.missing_char);
    window.values.assign(size_t(window_slots) * individuals, 0.0);
    scores.assign(individuals, 0.0);
    sum_a.assign(individuals, 0.0);
    sum_s.assign(individuals, 0.0);
  } catch (const std::bad_alloc &) {
    runtime_error(err_heap_overflow, place_allocate_window);
  }
}

int slot_row(int k) { return (window.base + k - 1) % window_slots; }
char *slot_chars(int k) { return window.chars.data() + size_t(slot_row(k)) * window.nind; }
double *slot_values(int k) { return window.values.data() + size_t(slot_row(k)) * window.nind; }
std::string &slot_name(int k) { return window.name[slot_row(k)]; }

void clear_slot(int k) {
  slot_name(k).clear();
  std::fill_n(slot_chars(k), window.nind, variant.missing_char);  // nind may be 0: no memset on null
}

namespace {

// The values of n characters; a character without a value takes the one in before. Written
// with comparisons rather than a table look-up so that it runs on vectors.
void values_of(const char *c, int n, const double *before, double *v) {
  const char plus = variant.plus_char, minus = variant.minus_char, missing = variant.missing_char;
  for (int j = 0; j < n; ++j) {
    char ch = c[j];
    double x = double(int(ch == plus) - int(ch == minus));
    bool keep = ch != plus && ch != minus && ch != missing;
    v[j] = keep ? before[j] : x;
  }
}

}  // namespace

// A character without a value leaves the value the slot held.
void set_values(int k) {
  double *v = slot_values(k);
  values_of(slot_chars(k), window.nind, v, v);
}

// Slot k takes slot k + 1 for k = 1..31; slot 32 keeps its content, so the row that falls
// out at slot 1 becomes a copy of it.
void shift_window() {
  window.base = (window.base + 1) % window_slots;
  slot_name(lookahead_slot) = slot_name(lookahead_slot - 1);
  std::copy_n(slot_chars(lookahead_slot - 1), window.nind, slot_chars(lookahead_slot));
  std::copy_n(slot_values(lookahead_slot - 1), window.nind, slot_values(lookahead_slot));
}

// The window's value rows around the centre slot, handed to the shared score.
void score_points(double *score) {
  const double *rows[2 * reach + 1];
  for (int d = -reach; d <= reach; ++d) rows[reach + d] = slot_values(centre_slot + d);
  nbscore::score_points(nbscore::value_rows{rows}, window.nind, sum_a.data(), sum_s.data(), score);
}

namespace {

void log_removal(int j) {
  line = slot_name(centre_slot);
  line += std::to_string(j);
  put_line(log_out, line);
}

}  // namespace

void score_centre() {
  score_points(scores.data());
  char *c = slot_chars(centre_slot);
  for (int j = 0; j < window.nind; ++j) {
    if (!(scores[j] < -threshold)) continue;
    c[j] = variant.missing_char;
    ++removal_count;
    if (variant.writes_log) log_removal(j + 1);
  }
}

namespace {

// The texts of the scores -1.00, -0.99, ..., 1.00 as "%6.2f" writes them.
struct score_text_table {
  char text[2 * 100 + 1][score_width];
};

constexpr score_text_table make_score_texts() {
  score_text_table t{};
  for (int cents = -100; cents <= 100; ++cents) {
    char *p = t.text[cents + 100];
    int units = (cents < 0 ? -cents : cents) / 100, rest = (cents < 0 ? -cents : cents) % 100;
    p[0] = ' ';
    p[1] = cents < 0 ? '-' : ' ';
    p[2] = char('0' + units);
    p[3] = '.';
    p[4] = char('0' + rest / 10);
    p[5] = char('0' + rest % 10);
  }
  return t;
}

constexpr score_text_table score_texts = make_score_texts();
static_assert(score_texts.text[0][1] == '-' && score_texts.text[0][2] == '1' && score_texts.text[200][2] == '1',
              "the table runs from -1.00 to 1.00");

// The six characters of "%6.2f" for a score from -1 to 1 not near a tie of the rounding;
// false for any other value, which the library then formats.
inline bool put_score_fast(char *p, double x) {
  double y = std::fabs(x) * 100;
  if (!(y < 100.5)) return false;
  auto whole = int(y);
  double frac = y - double(whole);  // exact
  // far from a tie, y and the exact value of the score round alike
  if (std::fabs(frac - 0.5) <= 1e-6) return false;
  int cents = whole + (frac > 0.5);
  if (x < 0 && cents == 0) {
    std::memcpy(p, " -0.00", score_width);  // a small negative score keeps its sign
    return true;
  }
  std::memcpy(p, score_texts.text[100 + (x < 0 ? -cents : cents)], score_width);
  return true;
}

}  // namespace

void put_score(std::string &out, double x) {
  char buf[400];
  if (put_score_fast(buf, x)) {
    out.append(buf, score_width);
    return;
  }
  int n = std::snprintf(buf, sizeof buf, "%6.2f", x);
  out.append(buf, size_t(n));
}

namespace {

}  // namespace

void format_clean_line(std::string &out, const std::string &name, const char *c, int n) {
  out += name;
  size_t at = out.size();
  out.resize(at + 2 * size_t(n));
  char *p = &out[at];
  for (int j = 0; j < n; ++j) {
    p[2 * j] = ' ';
    p[2 * j + 1] = c[j];
  }
}

void format_score_line(std::string &out, const std::string &name, const double *score, int n) {
  out += name;
  size_t at = out.size();
  out.resize(at + score_width * size_t(n));
  char *p = &out[at];
  for (int j = 0; j < n; ++j, p += score_width) {
    if (put_score_fast(p, score[j])) continue;
    out.resize(size_t(p - out.data()));  // a wide text: the rest goes the slow way
    for (; j < n; ++j) put_score(out, score[j]);
    break;
  }
}

namespace {

void write_clean_line() {
  line.clear();
  format_clean_line(line, slot_name(centre_slot), slot_chars(centre_slot), window.nind);
  put_line(clean_out, line);
}

void write_score_line() {
  line.clear();
  format_score_line(line, slot_name(centre_slot), scores.data(), window.nind);
  put_line(score_out, line);
}

}  // namespace

void write_locus_lines() {
  write_clean_line();
  if (variant.writes_scores) write_score_line();
}

namespace {

// The window start: slots 16..31 take the first 16 records, as far as present.
void fill_window() {
  start_window(nind > 0 ? int(nind) : 0);
  for (int k = centre_slot; k < lookahead_slot; ++k) {
    if (variant.tests_end && input_ended()) break;
    read_locus_record(k);
    set_values(k);
  }
}

void look_ahead(std::int64_t l) {
  bool wanted = l <= nloc - (lookahead_slot - centre_slot);
  if (wanted && !(variant.tests_end && input_ended()))
    read_locus_record(lookahead_slot);
  else
    clear_slot(lookahead_slot);  // no record gives a name to a position past the end
  set_values(lookahead_slot);
}

}  // namespace

void smooth_loci_in_turn() {
  fill_window();
  for (std::int64_t l = 1; l <= nloc; ++l) {
    look_ahead(l);
    score_centre();
    write_locus_lines();
    shift_window();
    std::fputc('.', stdout);
    console_mid_line = true;
  }
}

// --- several threads ---
//
// One thread reads the records into a ring of rows, several score and format runs of loci
// (each locus with its 15 neighbours on either side), and the calling thread writes the texts
// in file order. The rows are those the window would hold: a record's values start from the
// record before it, as slot 32 starts from a copy of slot 31, and rows that the window would
// clear are cleared. So every locus gets the same texts as in turn, and a failure shows as it
// would there: a record that cannot be read ends the run after the loci written before the
// window reached it.
//
// This is not the ordered pipeline of common/pipeline.h, whose items stand alone: here a task
// reads the 15 rows on either side of its loci, which belong to the tasks before and after it,
// so the rows live in one ring that every task reads in place. As items, each task would carry
// copies of 30 rows beyond its own (a task is as few as one locus of a wide file), and that
// copying would fall on the reader, the thread that already sets the pace: a trial that only
// added those copies to the reader took 8 to 12 % more CPU time on 20,000 loci x 5,000
// individuals with 8 threads. The threads are still started and joined through the
// pipeline's thread group.

int thread_count() { return threads::count(); }

namespace {

constexpr std::int64_t task_genotypes = 1 << 14;  // genotypes scored by one task, about
constexpr std::int64_t most_task_loci = 4096;
// Scoring and formatting a locus costs about five times reading it, so more scorers than this
// only wait for the reader (and take the cores of a busy machine from it).
constexpr int most_scorers = 6;
constexpr std::int64_t fill_rows = lookahead_slot - centre_slot;  // records read before the first locus

// The texts of a run of loci, in the slot of the task that made them.
struct task_texts {
  std::int64_t task = -1;  // the task whose texts these are, -1 while none
  bool done = false, short_of_memory = false;
  std::string log, clean, scores;
  std::vector<size_t> ends;  // per locus: ends of its log, clean and score texts
  std::int64_t removals = 0;
};

class pipeline {
 public:
  pipeline(int n, std::int64_t loci, int workers) : n_(n), loci_(loci), workers_(workers) {
    last_row_ = std::max(fill_rows, loci + reach);
    batch_ = std::clamp<std::int64_t>(task_genotypes / std::max(n, 1), 1, most_task_loci);
    slots_ = workers + 2;  // a task for each scorer, the one being written and one ready
    ring_ = std::min((slots_ + 2) * batch_ + 2 * lookahead_slot, last_row_ + 1);
    limit_ = loci_;
  }

  // The memory of the ring and the texts, as far as known before the run.
  double bytes() const {
    return double(ring_) * n_ * (1 + sizeof(double)) + double(slots_) * batch_ * n_ * (2 + score_width + 8);
  }

  // The run on several threads; false, with nothing read, when no threads could be had.
  bool run() {
    // every row is written before it is read
    values_.reset(new double[size_t(ring_) * n_]);
    chars_.reset(new char[size_t(ring_) * n_]);
    names_.assign(size_t(ring_), std::string());
    zero_row_.assign(size_t(n_), 0.0);
    texts_.resize(size_t(slots_));
    // joined on every way out of here, after stop() where the run did not end by itself
    ::pipeline::thread_group threads([this] { stop(); });
    if (!start_threads(threads)) return false;
    std::optional<run_failure> failure;
    on_pipeline = true;
    try {
      write_tasks();
    } catch (const run_failure &f) {
      failure = f;
    } catch (const std::bad_alloc &) {
      failure = run_failure{err_heap_overflow, place_out_of_memory};
    }
    on_pipeline = false;
    if (failure) stop();
    threads.join();
    if (!failure && read_failure_) failure = read_failure_;
    if (failure) runtime_error(failure->number, failure->where);
    return true;
  }

 private:
  int n_;
  std::int64_t loci_, last_row_, batch_, slots_, ring_;
  int workers_;
  std::unique_ptr<double[]> values_;
  std::unique_ptr<char[]> chars_;
  std::vector<double> zero_row_;
  std::vector<std::string> names_;
  std::vector<task_texts> texts_;

  std::mutex m_;
  std::condition_variable rows_wanted_, work_ready_, texts_ready_;  // the reader, the scorers and the writer wait on these
  std::int64_t rows_read_ = 0;     // rows 1..rows_read_ are in the ring
  bool reader_done_ = false;
  std::optional<run_failure> read_failure_;
  std::int64_t limit_;             // loci that can be written: all, or those before a failed read
  std::int64_t written_ = 0;       // loci written
  std::int64_t tasks_written_ = 0;
  std::int64_t next_task_ = 0;     // the next task a scoring thread takes
  bool stopped_ = false;           // a failure: every thread ends

  // The scoring threads first, as many as can be had, then the reader. A thread that cannot
  // start (no stack, or no memory for its state) leaves the run to those started; without a
  // scorer or the reader the loci are smoothed in turn.
  bool start_threads(::pipeline::thread_group &threads) {
    int scorers = 0;
    try {
      for (; scorers < workers_; ++scorers) threads.start([this] { score_tasks(); });
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    if (scorers > 0) {
      try {
        threads.start([this] { read_rows(); });
        return true;
      } catch (const std::system_error &) {
      } catch (const std::bad_alloc &) {
      }
    }
    threads.stop_and_join();
    return false;
  }

  void notify_everyone() {
    rows_wanted_.notify_all();
    work_ready_.notify_all();
    texts_ready_.notify_all();
  }

  void stop() {
    std::lock_guard<std::mutex> lock(m_);
    stopped_ = true;
    notify_everyone();
  }

  double *row_values(std::int64_t r) { return values_.get() + size_t(r % ring_) * n_; }
  char *row_chars(std::int64_t r) { return chars_.get() + size_t(r % ring_) * n_; }
  std::string &row_name(std::int64_t r) { return names_[size_t(r % ring_)]; }
  const double *neighbour(std::int64_t r) { return r < 1 ? zero_row_.data() : row_values(r); }

  std::int64_t task_first(std::int64_t t) const { return t * batch_ + 1; }
  std::int64_t task_last(std::int64_t t) const { return std::min(loci_, (t + 1) * batch_); }

  // --- the reading thread ---

  // Row r as the window would take it: the record read, or a cleared row.
  void read_row(std::int64_t r) {
    bool wanted = r <= fill_rows || r <= loci_;
    double *v = row_values(r);
    if (wanted && !(variant.tests_end && input_ended())) {
      char *c = row_chars(r);
      if (variant.one_line_records)
        read_one_line_record(row_name(r), c);
      else
        read_multi_line_record(row_name(r), c);
      values_of(c, n_, r > fill_rows + 1 ? row_values(r - 1) : zero_row_.data(), v);
    } else {
      row_name(r).clear();
      std::fill_n(row_chars(r), n_, variant.missing_char);
      std::fill_n(v, n_, 0.0);
    }
  }

  void read_rows() {
    on_pipeline = true;
    std::int64_t r = 1;
    try {
      while (r <= last_row_) {
        std::int64_t upto;
        {
          // a row may be overwritten once every locus that has it as a neighbour is written
          std::unique_lock<std::mutex> lock(m_);
          std::int64_t free_upto = std::max(ring_, written_ + ring_ - reach);
          rows_wanted_.wait(lock, [&] {
            free_upto = std::max(ring_, written_ + ring_ - reach);
            return stopped_ || r <= free_upto;
          });
          if (stopped_) return;
          upto = std::min({last_row_, free_upto, r + batch_ - 1});
        }
        for (; r <= upto; ++r) read_row(r);
        std::lock_guard<std::mutex> lock(m_);
        rows_read_ = r - 1;
        work_ready_.notify_one();
      }
      std::lock_guard<std::mutex> lock(m_);
      reader_done_ = true;
      notify_everyone();
    } catch (const run_failure &f) {
      end_reading_at(r, f);
    } catch (const std::bad_alloc &) {
      end_reading_at(r, run_failure{err_heap_overflow, place_out_of_memory});
    }
  }

  // Row r failed: in turn, the loci before the one whose look-ahead reads it were written.
  void end_reading_at(std::int64_t r, const run_failure &f) {
    std::lock_guard<std::mutex> lock(m_);
    read_failure_ = f;
    limit_ = std::clamp<std::int64_t>(r - fill_rows - 1, 0, loci_);
    reader_done_ = true;
    notify_everyone();
  }

  // --- the scoring threads ---

  void score_tasks() {
    on_pipeline = true;
    std::vector<double> a(static_cast<size_t>(n_)), s(static_cast<size_t>(n_)), score(static_cast<size_t>(n_));
    for (;;) {
      std::int64_t t, last;
      {
        std::unique_lock<std::mutex> lock(m_);
        work_ready_.wait(lock, [&] { return no_more_tasks() || task_ready(); });
        if (no_more_tasks()) {
          work_ready_.notify_one();  // the next scorer ends as well
          return;
        }
        t = next_task_++;
        last = std::min(task_last(t), limit_);
        if (no_more_tasks() || task_ready()) work_ready_.notify_one();
      }
      task_texts &out = texts_[size_t(t % slots_)];
      try {
        score_task(t, last, out, a.data(), s.data(), score.data());
      } catch (const std::bad_alloc &) {
        out.short_of_memory = true;
      }
      std::lock_guard<std::mutex> lock(m_);
      out.task = t;
      out.done = true;
      texts_ready_.notify_one();
    }
  }

  // Under the lock: whether the scorers are done, and whether the next task can be taken (its
  // slot free, the rows it needs read).
  bool no_more_tasks() const { return stopped_ || task_first(next_task_) > limit_; }
  bool task_ready() const {
    std::int64_t need = std::min(task_last(next_task_) + fill_rows, last_row_);
    return next_task_ < tasks_written_ + slots_ && (rows_read_ >= need || reader_done_);
  }

  void score_task(std::int64_t t, std::int64_t last, task_texts &out, double *a, double *s, double *score) {
    out.log.clear();
    out.clean.clear();
    out.scores.clear();
    out.ends.clear();
    out.removals = 0;
    for (std::int64_t l = task_first(t); l <= last; ++l) {
      const double *rows[2 * reach + 1];
      for (int d = -reach; d <= reach; ++d) rows[reach + d] = neighbour(l + d);
      nbscore::score_points(nbscore::value_rows{rows}, n_, a, s, score);
      const std::string &name = row_name(l);
      char *c = row_chars(l);
      for (int j = 0; j < n_; ++j) {
        if (!(score[j] < -threshold)) continue;
        c[j] = variant.missing_char;
        ++out.removals;
        if (variant.writes_log) {
          out.log += name;
          out.log += std::to_string(j + 1);
          out.log += "\r\n";
        }
      }
      format_clean_line(out.clean, name, c, n_);
      out.clean += "\r\n";
      if (variant.writes_scores) {
        format_score_line(out.scores, name, score, n_);
        out.scores += "\r\n";
      }
      out.ends.insert(out.ends.end(), {out.log.size(), out.clean.size(), out.scores.size()});
    }
  }

  // --- the writing thread ---

  void write_tasks() {
    on_pipeline = true;
    for (std::int64_t t = 0;; ++t) {
      task_texts *out;
      {
        std::unique_lock<std::mutex> lock(m_);
        task_texts &slot = texts_[size_t(t % slots_)];
        texts_ready_.wait(lock, [&] {
          return stopped_ || (slot.done && slot.task == t) || (reader_done_ && task_first(t) > limit_);
        });
        if (stopped_ || !(slot.done && slot.task == t)) return;
        out = &slot;
      }
      if (out->short_of_memory) throw run_failure{err_heap_overflow, place_out_of_memory};
      write_texts(*out);
      std::lock_guard<std::mutex> lock(m_);
      written_ += std::int64_t(out->ends.size() / 3);
      ++tasks_written_;
      out->done = false;
      out->task = -1;
      rows_wanted_.notify_one();
      work_ready_.notify_one();
    }
  }

  void write_texts(const task_texts &out) {
    size_t log_at = 0, clean_at = 0, scores_at = 0;
    for (size_t i = 0; i < out.ends.size(); i += 3) {
      if (out.ends[i] > log_at) put(log_out, out.log.data() + log_at, out.ends[i] - log_at);
      put(clean_out, out.clean.data() + clean_at, out.ends[i + 1] - clean_at);
      if (variant.writes_scores) put(score_out, out.scores.data() + scores_at, out.ends[i + 2] - scores_at);
      log_at = out.ends[i];
      clean_at = out.ends[i + 1];
      scores_at = out.ends[i + 2];
      std::fputc('.', stdout);
      console_mid_line = true;
    }
    removal_count += out.removals;
  }
};

}  // namespace

void smooth_loci() {
  int threads = thread_count();
  if (threads > 1) {
    // reading and writing have a thread each; the others score, as many as the reader keeps busy
    int n = nind > 0 ? int(nind) : 0;
    pipeline p(n, std::max<std::int64_t>(nloc, 0), std::clamp(threads - 2, 1, most_scorers));
    window.nind = n;
    if (can_allocate(p.bytes()) && p.run()) return;
  }
  smooth_loci_in_turn();
}

int run(int argc, char **argv) {
  if (argc != 3) {
    std::fputs(usage_text, stdout);
    return 1;
  }
  const std::string base = argv[1], threshold_text = argv[2];
  // nothing is created or appended to before the threshold and the counts have been read
  if (!read_threshold(threshold_text.c_str(), threshold)) runtime_error(err_numeric_format, place_read_threshold);
  open_input(base + ".LOC");
  read_counts();
  check_counts();
  create_output(clean_out, base + ".PRO", place_create_clean, place_write_clean, place_close_clean);
  if (variant.writes_log) open_log(base + ".SML");
  if (variant.writes_scores)
    create_output(score_out, "Results.txt", place_create_scores, place_write_scores, place_close_scores);
  if (variant.writes_log) put_line(log_out, "SMOOTH input: " + base + "; threshold: " + threshold_text);
  copy_header();
  smooth_loci();
  std::printf("\nNumber of data points removed: %lld\n", static_cast<long long>(removal_count));
  console_mid_line = false;
  close_output(score_out);
  close_input();
  close_output(clean_out);
  close_output(log_out);
  // the new files take their targets' places only when every file closed without error
  commit_output(score_out);
  commit_output(clean_out);
  return 0;
}

int main_run(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    runtime_error(err_heap_overflow, place_out_of_memory);
  }
}

}  // namespace smooth

#ifndef SMOOTH_NO_MAIN
int main(int argc, char **argv) { return smooth::main_run(argc, argv); }
#endif
