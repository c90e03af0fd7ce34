// smooth on several threads writes what it writes on one: the same files and the same standard
// output for every thread count, on the data shapes where the reading, the window's edges and
// the ring of rows could go wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "program_run.h"

namespace {

using namespace program_run;

// The file header states nloc while records is how many locus records really follow, so a shape
// can announce more or fewer loci than it holds. codes needs at least two characters, because
// locus_file indexes the first two directly.
struct shape {
  const char *what;
  int nloc, nind, records;
  const char *codes;  // genotype characters drawn from; the first two are the valued ones
};

// Records of the multi-line layout, or of the one-line layout, with characters drawn mostly
// from runs of the first two codes.
std::string locus_file(const shape &s, bool one_line, unsigned seed) {
  // Each individual keeps a state that carries on from record to record, so its genotypes form
  // runs along the loci. A draw below 4 flips the state, giving runs of about 25 loci on average.
  // A draw of 94 or more writes a character from the whole of codes and leaves the state alone, so
  // the run resumes at the next locus. The same seed gives the same draws.
  std::string f;
  if (!one_line)
    for (int i = 1; i <= 7; ++i) f += "; line " + std::to_string(i) + "\r\n";
  f += "name = shape\r\npopt = DH\r\nnloc = " + std::to_string(s.nloc) + "\r\nnind = " + std::to_string(s.nind) + "\r\n";
  f += one_line ? "; fifth line\r\n" : "\r\n; linkage group  1:\r\n";
  std::mt19937 random(seed);
  std::string codes = s.codes;
  std::vector<int> state(size_t(std::max(s.nind, 0)), 0);
  for (int l = 1; l <= s.records; ++l) {
    std::string name = "m" + std::to_string(l);
    // The padding is an unsigned subtraction, so a name must not be longer than its field. The
    // longest here, m20000, has 6 characters against 14 or 20.
    f += name + std::string((one_line ? 14 : 20) - name.size(), ' ');
    if (!one_line) f += "\r\n  ";
    for (int j = 1; j <= s.nind; ++j) {
      unsigned r = random() % 100;
      if (r < 4) state[j - 1] ^= 1;
      f += r >= 94 ? codes[random() % codes.size()] : codes[state[j - 1]];
      // The last genotype gets no separator, so a row of 150 ends with one line break and not two.
      // With 53 individuals the break after 50 leaves three genotypes on the last line.
      if (one_line || j == s.nind) continue;
      // Tested before the 5, since every multiple of 50 is a multiple of 5 too.
      if (j % 50 == 0)
        f += "\r\n  ";
      else if (j % 5 == 0)
        f += ' ';
    }
    f += "\r\n";
  }
  return f;
}

// run_with fills this by position, so the order of the fields must match its return statement:
// clean is t.PRO, scores is Results.txt and log is t.SML.
struct outcome {
  int status;
  std::string out;
  std::set<std::string> names;
  std::string clean, scores, log;
};

outcome run_with(const std::string &program, const std::string &input, int threads, const std::string &threshold) {
  folder f;
  write_file(f / "t.LOC", input);
  write_file(f / "t.SML", "");
  finished r = run(f.path, program, {"t", threshold}, [threads] { setenv("GENTRAX_THREADS", std::to_string(threads).c_str(), 1); });
  return {r.status, r.out, f.entries(), read_file(f / "t.PRO"), read_file(f / "Results.txt"), read_file(f / "t.SML")};
}

// The file contents are compared inside EXPECT_TRUE, so a mismatch prints the short message and
// not two whole files.
void expect_same(const outcome &one, const outcome &many, const std::string &what) {
  EXPECT_EQ(many.status, one.status) << what;
  EXPECT_EQ(many.out, one.out) << what;
  EXPECT_EQ(many.names, one.names) << what;
  EXPECT_TRUE(many.clean == one.clean) << what << ": cleaned data differ";
  EXPECT_TRUE(many.scores == one.scores) << what << ": scores differ";
  EXPECT_TRUE(many.log == one.log) << what << ": removal logs differ";
}

const shape shapes[] = {
    {"ordinary data", 3000, 150, 3000, "ab-"},
    {"characters without value carry the locus before", 800, 60, 800, "abh-c"},
    {"fewer loci than the window", 9, 20, 9, "ab-"},
    {"no loci", 0, 20, 5, "ab-"},
    {"fewer records than loci", 400, 40, 300, "ab-"},
    {"more records than loci", 300, 40, 500, "ab-"},
    {"no individuals", 200, 0, 200, "ab"},
    {"wide rows, so the ring of rows wraps many times", 1500, 3000, 1500, "ab-"},
    {"narrow rows, long tasks", 20000, 7, 20000, "ab-"},
    {"a short last line of genotypes", 700, 53, 700, "ab-"},
};

// The one-thread run is the reference, and it must succeed first, or equal failures would pass as
// equal results.
TEST(smooth_threads, every_thread_count_writes_the_same) {
  for (const auto &s : shapes) {
    std::string input = locus_file(s, false, 3);
    for (const char *program : {"smooth", "smooth-fixed-count", "smooth-profile-only"}) {
      outcome one = run_with(program, input, 1, "0.6");
      ASSERT_EQ(one.status, 0) << s.what << " " << program << "\n" << one.out;
      for (int threads : {2, 3, 5, 16})
        expect_same(one, run_with(program, input, threads, "0.6"),
                    std::string(s.what) + ", " + program + ", " + std::to_string(threads) + " threads");
    }
  }
}

TEST(smooth_threads, the_one_line_build_too) {
  for (const auto &s : shapes) {
    shape one_line = s;
    // For a two-character codes such as "ab", index 2 is the terminating null, so the choice falls
    // to "AH".
    one_line.codes = s.codes[2] == '-' ? "AHU" : "AH";
    std::string input = locus_file(one_line, true, 4);
    outcome one = run_with("smooth-one-line", input, 1, "0.6");
    ASSERT_EQ(one.status, 0) << s.what << "\n" << one.out;
    for (int threads : {2, 7}) expect_same(one, run_with("smooth-one-line", input, threads, "0.6"), s.what);
  }
}

// Writes to /dev/full fail for lack of space. The count of 1 has to come first in the list, as its
// output is what the others are compared with.
TEST(smooth_threads, a_failed_write_stops_every_thread_count_at_the_same_locus) {
  const shape s = {"many removals", 4000, 150, 4000, "ab-"};
  std::string input = locus_file(s, false, 5);
  for (const char *full : {"t.PRO", "Results.txt", "t.SML"}) {
    outcome one;
    for (int threads : {1, 2, 6}) {
      folder f;
      write_file(f / "t.LOC", input);
      // symlink fails on an existing name, so t.SML is created only when it is not the link
      // itself.
      if (std::string(full) != "t.SML") write_file(f / "t.SML", "");
      ASSERT_EQ(symlink("/dev/full", (f / full).c_str()), 0);
      finished r = run(f.path, "smooth", {"t", "0.2"}, [threads] { setenv("GENTRAX_THREADS", std::to_string(threads).c_str(), 1); });
      EXPECT_EQ(r.status, 101) << full;
      if (threads == 1)
        one.out = r.out;
      else
        EXPECT_EQ(r.out, one.out) << full << ", " << threads << " threads";
    }
  }
}

}  // namespace
