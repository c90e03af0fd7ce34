// The smoothing tool: its four build variants, the locus window, the score and the file routines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/nbscore.h"
#include "common/outfile.h"
#include "common/runreport.h"

namespace smooth {

// --- build variants ---

// One row per build of smooth.cpp; the build picks its row with -DSMOOTH_VARIANT=<row>.
struct variant_rec {
  const char *name;
  bool writes_log;        // appends to base name + ".SML" (which must exist)
  bool writes_scores;     // writes the score table "Results.txt"
  bool one_line_records;  // a record is one line; else the multi-line layout of gxdma
  int leading_lines;      // header lines skipped before the two copied lines
  int trailing_lines;     // header lines skipped after the nind line
  bool scans_header;      // copies header lines up to the "; link" line
  int name_width;         // characters kept of a locus name and of a copied header line
  char plus_char;         // genotype character of value +1
  char minus_char;        // genotype character of value -1
  char missing_char;      // value 0; also a removed point and a slot past the end
  bool tests_end;         // tests the end of the input before reading a record
  int most_individuals;   // the documented limit; not enforced, any nind works
};

inline constexpr variant_rec variants[] = {
    {"full", true, true, false, 7, 0, true, 21, 'a', 'b', '-', true, 151},
    {"fixed-count", true, true, false, 7, 0, true, 21, 'a', 'b', '-', false, 150},
    {"profile-only", false, false, false, 7, 0, true, 21, 'a', 'b', '-', false, 150},
    {"one-line", false, false, true, 0, 1, false, 14, 'A', 'H', 'U', false, 150},
};

#ifndef SMOOTH_VARIANT
#define SMOOTH_VARIANT 0
#endif
static_assert(SMOOTH_VARIANT >= 0 && SMOOTH_VARIANT < int(sizeof variants / sizeof variants[0]),
              "SMOOTH_VARIANT names no row of the variant table");
inline constexpr const variant_rec &variant = variants[SMOOTH_VARIANT];

// --- fixed sizes ---

inline constexpr int window_slots = 32;
inline constexpr int centre_slot = 16;
inline constexpr int lookahead_slot = 32;
using nbscore::reach;
inline constexpr int scan_label_width = 6;    // "; link" is tested on these
inline constexpr int scan_line_width = 6 + 255;
inline constexpr int score_width = 6;         // "%6.2f"

using nbscore::weights;  // neighbour weight by distance d (index 0 unused)

// --- run-time error report ---

// Error numbers of the report (common/runreport.h).
using runreport::err_access_denied;
using runreport::err_disk_read;
using runreport::err_disk_write;
using runreport::err_file_not_found;
using runreport::err_heap_overflow;
using runreport::err_numeric_format;
using runreport::err_path_not_found;
using runreport::err_range_check;  // header counts the input file cannot hold
using runreport::err_too_many_files;

// Place of failure shown in the report: segment = step of the run, offset = call site.
using place = runreport::place;
inline constexpr place place_read_threshold{0x0001, 0x0008};
inline constexpr place place_open_input{0x0001, 0x0010};
inline constexpr place place_create_clean{0x0001, 0x0020};
inline constexpr place place_open_log{0x0001, 0x0030};
inline constexpr place place_create_scores{0x0001, 0x0040};
inline constexpr place place_read_input{0x0002, 0x0010};
inline constexpr place place_read_nloc{0x0002, 0x0020};
inline constexpr place place_read_nind{0x0002, 0x0030};
inline constexpr place place_check_counts{0x0002, 0x0040};
inline constexpr place place_allocate_window{0x0003, 0x0010};
inline constexpr place place_write_clean{0x0004, 0x0010};
inline constexpr place place_write_log{0x0004, 0x0020};
inline constexpr place place_write_scores{0x0004, 0x0030};
inline constexpr place place_out_of_memory{0x0004, 0x0040};  // an allocation failed outside the window
inline constexpr place place_close_scores{0x0005, 0x0010};
inline constexpr place place_close_input{0x0005, 0x0020};
inline constexpr place place_close_clean{0x0005, 0x0030};
inline constexpr place place_close_log{0x0005, 0x0040};

// "Runtime error NNN at XXXX:XXXX." on standard output; the cleaned-data file and the score
// table are given up (the files they replace stay as they were), the log keeps what was
// appended; exit status = number.
[[noreturn]] void runtime_error(int number, place where);

// Error number for a failed open or create of `name` with the C library's errno `err`.
int open_error_number(int err, const std::string &name);

// --- files ---

// The input locus file: one big buffer; Ctrl-Z or the real end ends it.
struct in_file {
  std::FILE *f = nullptr;
  std::vector<unsigned char> buf;
  size_t pos = 0, len = 0;
  bool ended = false;  // no more bytes will come
  std::int64_t size = -1;  // bytes of a regular input file; -1 for a device or pipe
};

// An output file written through one checked path, with CR LF line ends. The cleaned-data
// file and the score table replace their targets whole (file); the log is appended to.
struct out_file {
  std::FILE *f = nullptr;
  outfile::output file;
  std::vector<char> buffer;  // the stream's buffer
  place write_place = place_write_clean;
  place close_place = place_close_clean;
};

extern in_file input;
extern out_file clean_out, log_out, score_out;

void open_input(const std::string &name);
void create_output(out_file &o, const std::string &name, place open_at, place write_at, place close_at);
void open_log(const std::string &name);
void put(out_file &o, const char *s, size_t n);
void put_line(out_file &o, const std::string &s);
void close_output(out_file &o);
void commit_output(out_file &o);  // a closed file takes its target's place
void close_input();

// Name to open: `name` itself when it exists, else the first file of its folder, in name order,
// whose name matches without regard to case; else `name`.
std::string resolve_name(const std::string &name);

// --- reading the input ---

bool input_ended();  // the end-of-input test
std::string read_line_text(int width);  // at most width characters of the line, the rest skipped
int read_integer(place where);          // a decimal integer after white space, the rest of the line skipped
// The header in two steps: read_counts reads it up to the counts and what follows them and
// refuses counts the input cannot hold, before any file is created; copy_header writes what
// was read to the cleaned-data file and copies the lines up to "; link".
void read_counts();
void check_counts();
void copy_header();
void read_locus_record(int k);

// The threshold text as a number: leading blanks, then exactly one decimal number; false for
// any other text.
bool read_threshold(const char *text, double &value);

// --- the locus window ---

struct locus_window {
  int nind = 0;
  int base = 0;  // physical row of slot 1
  std::string name[window_slots];
  std::vector<char> chars;     // window_slots rows of nind characters
  std::vector<double> values;  // window_slots rows of nind values
};

extern locus_window window;
extern std::vector<double> scores;  // the score row of the centre slot
extern std::int64_t removal_count;
extern std::int64_t nloc, nind;
extern double threshold;

void start_window(int individuals);
int slot_row(int k);  // physical row of slot k (1..32)
char *slot_chars(int k);
double *slot_values(int k);
std::string &slot_name(int k);
void clear_slot(int k);  // empty name, missing characters (values untouched)
void set_values(int k);
void shift_window();

// Scores of the centre slot's points into score[0..nind-1]; zero is always +0.
void score_points(double *score);
void score_centre();  // score_points and the removal rule
void write_locus_lines();
// All loci: on several threads (one reads, several score and format, one writes, in file
// order) when GENTRAX_THREADS or the cores available allow more than one, else in turn.
// Every thread count writes the same bytes.
void smooth_loci();
void smooth_loci_in_turn();
int thread_count();  // GENTRAX_THREADS when a positive number, else the cores available

// Appends x as "%6.2f" would, except that a zero of either sign is "  0.00".
void put_score(std::string &out, double x);
// Append a locus line without its line end: the name, then each genotype after a blank, or
// each score in a field of six.
void format_clean_line(std::string &out, const std::string &name, const char *c, int n);
void format_score_line(std::string &out, const std::string &name, const double *score, int n);

int run(int argc, char **argv);
int main_run(int argc, char **argv);  // run, with a failed allocation reported as error 203

}  // namespace smooth
