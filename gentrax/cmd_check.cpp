// gentrax check: what smooth would make of a locus file, and whether it is sound as it is.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gentrax/cmd_check.h"
#include "gentrax/cli.h"
#include "gentrax/commands.h"
#include "gentrax/base/error.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/textin.h"
#include "gentrax/methods/smoothing.h"

namespace gx {

namespace {

// smooth's documented limit of individuals per locus
constexpr std::size_t smooth_most_individuals = 151;

// The header lines that smooth reads by position, and the first line it ends its header on.
struct raw_header {
  std::vector<std::string> lines;  // lines 1 to 11 as far as present
  long link_line = 0;              // the first line after 11 that starts with "; link"
};

// Stores the first eleven lines, then reads on just far enough to find the heading. link_line
// stays 0 when there is none, which header() reports.
raw_header scan_header(const std::string &path) {
  raw_header h;
  std::unique_ptr<line_reader> input = open_text(path);  // gzip and BGZF too
  line_reader &in = *input;
  std::string line;
  while (in.next(line)) {
    // A "; link" line among the first eleven is stored as a header line and does not count as the
    // heading.
    if (h.lines.size() < 11) {
      h.lines.push_back(line);
      continue;
    }
    if (line.compare(0, 6, "; link") == 0) {
      h.link_line = in.line_number();
      break;
    }
  }
  return h;
}

// What smooth reads as a count on lines 10 and 11: after a six-character label, an integer.
bool smooth_count(const std::string &line, long &n) {
  // Six characters are skipped whatever they are: "nloc = 120" gives 120, but "nloc=120" loses its
  // first digit and gives 20. The min keeps i inside a shorter line.
  std::size_t i = std::min<std::size_t>(6, line.size());
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // The word ends at the first byte not above a space, so a tab or a carriage return closes it
  // too.
  std::size_t j = i;
  while (j < line.size() && static_cast<unsigned char>(line[j]) > ' ') ++j;
  std::string word = line.substr(i, j - i);
  char *end = nullptr;
  n = std::strtol(word.c_str(), &end, 10);
  // An empty word has to be refused separately, since strtol stops at its terminator just as after
  // a whole number. n is set in either case and means something only when the result is true.
  return !word.empty() && *end == '\0';
}

// A line of 0 marks a finding about the whole file; report then prints it without a line number.
struct finding {
  long line;
  std::string what;
};

// Collects two results: findings_, which decide whether the file is sound, and reasons_, which
// fill the last column of the table for each group. count() must run before codes() and report(),
// since both read counts_. The order of the other calls sets the order of the findings and reasons
// printed.
class checker {
 public:
  checker(const cross &c, const std::string &file) : c_(c), file_(file), reasons_(c.groups.size()) {}

  void header(const raw_header &h) {
    static const char *const keys[] = {"name", "popt", "nloc", "nind"};
    bool shifted = false;
    for (int k = 0; k < 4; ++k) {
      std::size_t i = std::size_t(7 + k);
      std::string text = i < h.lines.size() ? h.lines[i] : "";
      std::size_t eq = text.find('=');
      // The key is what stands before "=", without trailing spaces, so "nloc = 120" gives "nloc".
      // Leading spaces are kept and a line without "=" gives an empty key; neither matches.
      std::string key = eq == std::string::npos ? "" : text.substr(0, eq);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      if (key == keys[k]) continue;
      shifted = true;
      add(long(i + 1), std::string("smooth takes line ") + std::to_string(i + 1) + " for the " + keys[k] +
                           " instruction, which stands elsewhere: it reads \"" + text + "\"");
    }
    if (shifted) {
      long n;
      for (std::size_t i : {9u, 10u}) {
        std::string text = i < h.lines.size() ? h.lines[i] : "";
        if (!smooth_count(text, n)) {
          add(long(i + 1), "this line gives smooth no number, so it stops with run-time error 106");
          break;
        }
      }
      all_groups("the header is misread");
    } else {
      long n;
      // lines[9] exists here: had any of the four instructions been absent, shifted would be set.
      if (smooth_count(h.lines[9], n) && std::size_t(n) != first_group_loci())
        add(10, "smooth judges nloc = " + std::to_string(n) + " loci as one linkage group, which holds " +
                    std::to_string(first_group_loci()));
    }
    if (h.link_line == 0) {
      add(0, "no line starts with \"; link\": smooth takes the whole file for its header and judges no locus");
      all_groups("no linkage-group heading");
    }
  }

  // first remains true across empty groups and unmapped loci, so the first linkage group that
  // holds loci passes and each later one is reported.
  void groups() {
    bool first = true;
    for (std::size_t i = 0; i < c_.groups.size(); ++i) {
      const group &g = c_.groups[i];
      if (g.count == 0) continue;
      const locus &head = c_.loci[g.first];
      if (g.unmapped) {
        add(head.line, "the " + std::to_string(g.count) + " unmapped loci stand before the first linkage group: " +
                           "smooth copies their records into the header of its output as text");
        reasons_[i].push_back("unmapped loci are not smoothed");
        continue;
      }
      if (!first) {
        add(head.line - 1, "linkage group " + group_label(g) + " follows another group: smooth reads one linkage " +
                               "group and misreads everything from here as records of the first");
        reasons_[i].push_back("not the first linkage group of the file");
      }
      first = false;
      // Begins at the second locus, because lines before the first stand in front of the group and
      // not between two of its records.
      for (std::size_t l = g.first + 1; l < g.first + g.count; ++l)
        if (!c_.loci[l].pre.empty()) {
          add(c_.loci[l].line - long(c_.loci[l].pre.size()),
              "a comment or empty line between two records: smooth reads the records back to back and misreads "
              "from here");
          reasons_[i].push_back("lines between its records");
          break;
        }
    }
  }

  // Two-letter files are settled with one finding for the whole file; the code numbers used
  // further down are those of the one-letter table.
  void codes() {
    if (c_.two_letter()) {
      add(0, "two-letter genotypes (" + pop_text(c_.type, c_.generation) +
                 "): smooth reads one character per genotype and misreads every record");
      all_groups("two-letter genotypes");
      return;
    }
    for (std::size_t i = 0; i < c_.groups.size(); ++i) {
      const group &g = c_.groups[i];
      if (!smoothed(g)) continue;
      for (std::uint8_t code : {g_h, g_c, g_d, g_error}) {
        // h, c and d are their own column numbers, 1, 3 and 4, while g_error is 99 and has to be
        // sent to column 6, as slot() does.
        std::size_t n = counts_[i][code == g_error ? 6 : code];
        if (n == 0) continue;
        std::string text(genotype_text(false, code));
        // n is above 0 here, so first_with finds a locus that really holds the code.
        std::size_t at = first_with(g, code);
        add(c_.loci[at].line, "locus \"" + c_.loci[at].name + "\" holds \"" + text + "\" (" + std::to_string(n) +
                                  (n == 1 ? " point" : " points") + " in linkage group " + group_label(g) + "): smooth gives \"" + text +
                                  "\" no value, scores such a point with a value left from another locus and " +
                                  "never judges it on its own");
        reasons_[i].push_back("\"" + text + "\" has no value in smooth");
      }
    }
  }

  // Fills one row of counters per group, in the order of c_.groups. Unmapped groups are counted
  // too, since the report lists them.
  void count() {
    counts_.assign(c_.groups.size(), {});
    for (std::size_t i = 0; i < c_.groups.size(); ++i) {
      const group &g = c_.groups[i];
      for (std::size_t l = g.first; l < g.first + g.count; ++l) {
        const std::uint8_t *r = c_.row(l);
        for (std::size_t j = 0; j < c_.nind; ++j) ++counts_[i][slot(r[j])];
      }
    }
  }

  void report(std::FILE *to) const {
    const bool two = c_.two_letter();
    std::size_t groups = 0;
    // Adds 1 for each group that smoothed() accepts, so the number in the heading can be smaller
    // than the number of rows in the table.
    for (const group &g : c_.groups) groups += smoothed(g);
    std::fprintf(to, "%s: population type %s (%s), %zu individual%s, %zu %s in %zu linkage group%s\n",
                 file_.c_str(), pop_text(c_.type, c_.generation).c_str(), pop_info(c_.type).about, c_.nind,
                 c_.nind == 1 ? "" : "s", c_.nloc(), c_.nloc() == 1 ? "locus" : "loci", groups, groups == 1 ? "" : "s");
    if (c_.nind > smooth_most_individuals)
      std::fprintf(to, "note: %zu individuals, more than the %zu that smooth is documented for\n", c_.nind,
                   smooth_most_individuals);
    std::fprintf(to, "%-10s %8s %11s", "group", "loci", "individuals");
    const std::size_t columns = two ? 11 : 7;
    for (std::size_t k = 0; k < columns; ++k) std::fprintf(to, " %8s", column_name(k).c_str());
    std::fprintf(to, "  smooth as is\n");
    for (std::size_t i = 0; i < c_.groups.size(); ++i) {
      const group &g = c_.groups[i];
      if (g.count == 0) continue;
      std::fprintf(to, "%-10s %8zu %11zu", group_label(g).c_str(), g.count, c_.nind);
      for (std::size_t k = 0; k < columns; ++k) std::fprintf(to, " %8zu", counts_[i][k]);
      // A group can be "yes" while the file is not sound: findings without a group, such as a
      // differing nloc, do not enter reasons_.
      std::string verdict = reasons_[i].empty() ? "yes" : "no: " + reasons_[i][0];
      for (std::size_t r = 1; r < reasons_[i].size(); ++r) verdict += "; " + reasons_[i][r];
      std::fprintf(to, "  %s\n", verdict.c_str());
    }
    if (findings_.empty()) {
      std::fprintf(to, "%s is sound: smooth reads it as it is\n", file_.c_str());
      return;
    }
    std::fprintf(to, "lines that smooth would misread:\n");
    for (const finding &f : findings_) {
      if (f.line > 0)
        std::fprintf(to, "  %s:%ld: %s\n", file_.c_str(), f.line, f.what.c_str());
      else
        std::fprintf(to, "  %s: %s\n", file_.c_str(), f.what.c_str());
    }
    std::fprintf(to,
                 "%s is not sound for smooth (%zu finding%s): gentrax clean smooths every linkage group of it, "
                 "gentrax split writes each group in the form that smooth reads\n",
                 file_.c_str(), findings_.size(), findings_.size() == 1 ? "" : "s");
  }

  bool sound() const { return findings_.empty(); }

 private:
  // columns a h b c d - ? (one letter) or the ten two-letter codes and ??
  std::size_t slot(std::uint8_t code) const {
    // The erroneous code, 99, would lie far outside the eleven counters, so it takes the column
    // after the regular codes.
    if (code == g_error) return c_.two_letter() ? 10 : 6;
    return code;
  }
  std::string column_name(std::size_t k) const {
    const bool two = c_.two_letter();
    // Must come before genotype_text, because the last column is no code of its own; the other
    // columns are the codes themselves, the reverse of slot().
    if (k == (two ? 10u : 6u)) return two ? "??" : "?";
    return std::string(genotype_text(two, std::uint8_t(k)));
  }
  std::size_t first_group_loci() const {
    for (const group &g : c_.groups)
      if (smoothed(g)) return g.count;
    return 0;
  }
  // Searches in file order and returns the index of the locus. The fallback, g.first, does not
  // tell that the code is absent, so callers must know that it occurs.
  std::size_t first_with(const group &g, std::uint8_t code) const {
    for (std::size_t l = g.first; l < g.first + g.count; ++l) {
      const std::uint8_t *r = c_.row(l);
      for (std::size_t j = 0; j < c_.nind; ++j)
        if (r[j] == code) return l;
    }
    return g.first;
  }
  void add(long line, const std::string &what) { findings_.push_back({line, what}); }
  void all_groups(const std::string &why) {
    for (std::size_t i = 0; i < c_.groups.size(); ++i)
      if (smoothed(c_.groups[i])) reasons_[i].push_back(why);
  }

  // A reference, not a copy: the cross has to outlive the checker and keep its groups, as reasons_
  // and counts_ are indexed by them.
  const cross &c_;
  std::string file_;
  std::vector<std::vector<std::string>> reasons_;
  // Eleven counters serve both kinds of population; one-letter files use the first seven.
  std::vector<std::array<std::size_t, 11>> counts_;
  std::vector<finding> findings_;
};

// Standard input is kept in a temporary file, which the header scan and the reader both read.
class stdin_copy {
 public:
  stdin_copy() {
    path_ = "/tmp/gentrax-check-XXXXXX";
    // mkstemp overwrites the six X with the name it made, so it needs the writable buffer of
    // path_, which then holds the real path.
    int fd = ::mkstemp(path_.data());
    if (fd < 0) fail("cannot keep the standard input in a temporary file");
    ::close(fd);
    output_file out(path_);
    std::unique_ptr<line_reader> in = open_text("-");
    std::string line;
    while (in->next(line)) {
      out.write(line);
      // Each line is closed again with a newline, so line numbers found in the copy are those of
      // the input.
      out.write('\n');
    }
    out.commit();
  }
  // Deletes the file with the object, which therefore has to live until both readers are done;
  // run_check holds it to its end.
  ~stdin_copy() { ::unlink(path_.c_str()); }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int run_check(const check_options &o) {
  const std::string &in = o.input;
  std::unique_ptr<stdin_copy> copy;
  if (in == "-") copy = std::make_unique<stdin_copy>();
  // Reading uses path and messages use name, so that the temporary file is not shown to the user.
  const std::string path = copy ? copy->path() : in;
  const std::string name = input_name(in);
  progress_scope shown;
  progress("reading " + name);
  cross c;
  try {
    c = read_loc(path);
  } catch (const input_error &e) {
    if (!copy) throw;
    std::string m = e.what();
    // Exchanges the temporary path at the start of the message for the display name: "<path>:7:
    // text" becomes "(standard input):7: text". This relies on read_loc beginning its messages
    // with the path it was given.
    fail(name + m.substr(path.size()));
  }
  progress("checking " + name);
  checker k(c, name);
  // Comes first because codes() looks up these counts.
  k.count();
  k.header(scan_header(path));
  k.groups();
  k.codes();
  progress_done();
  if (!o.quiet) k.report(stdout);
  // The status is the same with or without the report: 0 without findings, 1 with at least one.
  return k.sound() ? 0 : 1;
}

int cmd_check(int argc, char **argv) {
  CLI::App app{"Tells what smooth would make of a locus file; exit status 0 only when the file is sound",
               "gentrax check"};
  describe_command(app, "gentrax check cross.loc");
  check_options o;
  app.add_option("IN.loc", o.input, "locus genotype file as gxdma writes it, or a .LOC as smooth reads it (- for standard input)")
      ->required();
  add_threads_option(app, o.threads);
  app.add_flag("-q,--quiet", o.quiet, "no report: the exit status alone tells whether the file is sound");
  // False means that help was asked for and printed, which counts as success.
  if (!parse_command_line(app, argc, argv)) return 0;
  return run_check(o);
}

}  // namespace gx
