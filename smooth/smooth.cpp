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
#include <system_error>

#include <sys/stat.h>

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
std::vector<double> sum_a, sum_s;  // the two sums of every point of the centre slot
std::string line;                  // the output line being built
std::string header_text;           // the header lines read before the files are created

}  // namespace

// --- run-time error report ---

[[noreturn]] void runtime_error(int number, place where) {
  auto code = std::uint32_t(where);
  if (console_mid_line) std::fputs("\n", stdout);
  for (out_file *o : {&clean_out, &score_out}) {
    o->f = nullptr;
    outfile::abandon(o->file);
  }
  std::printf("Runtime error %03d at %04X:%04X.\n", number, unsigned(code >> 16), unsigned(code & 0xFFFF));
  // exit flushes the log, which keeps all that was appended before the failure
  std::exit(number);
}

int open_error_number(int err, const std::string &name) {
  switch (err) {
    case ENOENT: {
      auto slash = name.rfind('/');
      std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
      std::error_code ec;
      return std::filesystem::is_directory(folder, ec) ? err_file_not_found : err_path_not_found;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return err_path_not_found;
    case EMFILE:
    case ENFILE: return err_too_many_files;
    default: return err_access_denied;
  }
}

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
  if (n < input.buf.size() && std::ferror(input.f)) runtime_error(err_disk_read, place::read_input);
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

// Readln: through the next LF, or a CR with the LF that follows it.
void skip_rest_of_line() {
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
  if (!input.f) runtime_error(open_error_number(errno, actual), place::open_input);
  struct stat st;
  input.size = fstat(fileno(input.f), &st) == 0 && S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : -1;
  input.buf.resize(io_buffer_size);
  input.pos = input.len = 0;
  input.ended = false;
}

void create_output(out_file &o, const std::string &name, place open_at, place write_at, place close_at) {
  o.f = outfile::open(o.file, name);
  if (!o.f) runtime_error(open_error_number(errno, name), open_at);
  std::setvbuf(o.f, nullptr, _IOFBF, io_buffer_size);
  o.write_place = write_at;
  o.close_place = close_at;
}

// The removal log is appended to and must exist already.
void open_log(const std::string &name) {
  std::string actual = resolve_name(name);
  std::error_code ec;
  if (!std::filesystem::exists(actual, ec))
    runtime_error(open_error_number(ENOENT, actual), place::open_log);
  log_out.f = std::fopen(actual.c_str(), "ab");
  if (!log_out.f) runtime_error(open_error_number(errno, actual), place::open_log);
  log_out.write_place = place::write_log;
  log_out.close_place = place::close_log;
}

void put(out_file &o, const char *s, size_t n) {
  if (std::fwrite(s, 1, n, o.f) != n) runtime_error(err_disk_write, o.write_place);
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
  if (std::fclose(f) != 0) runtime_error(err_disk_read, place::close_input);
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
  nloc = read_count(place::read_nloc);
  nind = read_count(place::read_nind);
  for (int i = 0; i < variant.trailing_lines; ++i) skip_rest_of_line();
}

// Every record holds at least one byte per individual, so a file of n bytes cannot hold more
// than n genotypes, nor more than n loci or individuals: a header that claims more lies, and
// would have the run write and allocate without end. A device or pipe has no size to judge by.
void check_counts() {
  if (input.size < 0) return;
  std::int64_t loci = std::max<std::int64_t>(nloc, 0), individuals = std::max<std::int64_t>(nind, 0);
  if (loci > input.size || individuals > input.size || loci * individuals > input.size)
    runtime_error(err_range_check, place::check_counts);
}

void copy_header() {
  put(clean_out, header_text.data(), header_text.size());
  put_line(clean_out, "");
  if (variant.scans_header) scan_header();
}

namespace {

// Name line, two blanks of indentation, genotypes in groups of five and lines of fifty.
void read_multi_line_record(std::string &name, char *geno) {
  read_text(name, variant.name_width);
  skip_rest_of_line();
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
    runtime_error(err_heap_overflow, place::allocate_window);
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
    runtime_error(err_heap_overflow, place::allocate_window);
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

// A character without a value leaves the value the slot held.
void set_values(int k) {
  const char *c = slot_chars(k);
  double *v = slot_values(k);
  for (int j = 0; j < window.nind; ++j) {
    if (c[j] == variant.plus_char)
      v[j] = 1;
    else if (c[j] == variant.minus_char)
      v[j] = -1;
    else if (c[j] == variant.missing_char)
      v[j] = 0;
  }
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

// The six characters of "%6.2f" for a score well inside the field and not near a tie of the
// rounding; false for any other value, which the library then formats.
inline bool put_score_fast(char *p, double x) {
  if (x == 0) {
    std::memcpy(p, "  0.00", score_width);
    return true;
  }
  double y = std::fabs(x) * 100;
  if (!(y < 9999.5)) return false;
  auto whole = std::int64_t(y);
  double frac = y - double(whole);  // exact below 2^52
  // far from a tie, y and the exact value of the score round alike
  if (std::fabs(frac - 0.5) <= 1e-6) return false;
  std::int64_t cents = whole + (frac > 0.5);
  char *q = p + score_width;
  *--q = char('0' + cents % 10);
  *--q = char('0' + cents / 10 % 10);
  *--q = '.';
  std::int64_t units = cents / 100;
  do *--q = char('0' + units % 10); while ((units /= 10) > 0);
  if (x < 0) *--q = '-';
  while (q > p) *--q = ' ';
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

void write_clean_line() {
  const int n = window.nind;
  const char *c = slot_chars(centre_slot);
  line.assign(slot_name(centre_slot));
  size_t at = line.size();
  line.resize(at + 2 * size_t(n));
  char *p = &line[at];
  for (int j = 0; j < n; ++j) {
    p[2 * j] = ' ';
    p[2 * j + 1] = c[j];
  }
  put_line(clean_out, line);
}

void write_score_line() {
  const int n = window.nind;
  line.assign(slot_name(centre_slot));
  size_t at = line.size();
  line.resize(at + score_width * size_t(n));
  char *p = &line[at];
  for (int j = 0; j < n; ++j, p += score_width) {
    if (put_score_fast(p, scores[j])) continue;
    line.resize(size_t(p - line.data()));  // a wide text: the rest goes the slow way
    for (; j < n; ++j) put_score(line, scores[j]);
    break;
  }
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

void smooth_loci() {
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

int run(int argc, char **argv) {
  if (argc != 3) {
    std::fputs(usage_text, stdout);
    return 1;
  }
  const std::string base = argv[1], threshold_text = argv[2];
  // nothing is created or appended to before the threshold and the counts have been read
  if (!read_threshold(threshold_text.c_str(), threshold)) runtime_error(err_numeric_format, place::read_threshold);
  open_input(base + ".LOC");
  read_counts();
  check_counts();
  create_output(clean_out, base + ".PRO", place::create_clean, place::write_clean, place::close_clean);
  if (variant.writes_log) open_log(base + ".SML");
  if (variant.writes_scores)
    create_output(score_out, "Results.txt", place::create_scores, place::write_scores, place::close_scores);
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
    runtime_error(err_heap_overflow, place::out_of_memory);
  }
}

}  // namespace smooth

#ifndef SMOOTH_NO_MAIN
int main(int argc, char **argv) { return smooth::main_run(argc, argv); }
#endif
